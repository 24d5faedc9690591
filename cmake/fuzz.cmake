# SPDX-License-Identifier: MIT
# One libFuzzer executable per target of fuzz/, built only with -DCORVANE_FUZZ=ON (see
# sanitizers.cmake). Each links the program, the simulated platform and the virtual deck.
# `corvane_fuzz` builds them all.

if(NOT CORVANE_FUZZ)
  return()
endif()

set(fuzz_targets deck_profile_fuzz run_fuzz settings_file_fuzz text_to_number_fuzz title_line_fuzz
                 virtual_deck_profile_fuzz)
add_custom_target(corvane_fuzz)
foreach(name IN LISTS fuzz_targets)
  add_executable(${name} ${PROJECT_SOURCE_DIR}/fuzz/${name}.cc)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE corvane_driver corvane_deck corvane_sim corvane_transmit_sim)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/fuzz)
  add_dependencies(corvane_fuzz ${name})
endforeach()
