# SPDX-License-Identifier: MIT
# One libFuzzer executable per fuzz/*_fuzz.cc, built only with -DCORVANE_FUZZ=ON (see
# sanitizers.cmake). Each links the program, the simulated platform and the virtual deck.
# `corvane_fuzz` builds them all.

if(NOT CORVANE_FUZZ)
  return()
endif()

file(GLOB fuzz_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/fuzz/*_fuzz.cc)
add_custom_target(corvane_fuzz)
foreach(source IN LISTS fuzz_sources)
  get_filename_component(name ${source} NAME_WE)
  add_executable(${name} ${source})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE corvane_program corvane_deck corvane_sim)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/fuzz)
  add_dependencies(corvane_fuzz ${name})
endforeach()
