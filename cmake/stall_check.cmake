# SPDX-License-Identifier: MIT
# The end-to-end stall check (tools/stall-check, `make check-stalls`): a stand-in libieee1284 that
# the check preloads into the real corvane, and the check that runs corvane on it with every core
# busy and decodes the recorded line with the virtual deck. Neither is installed.
add_library(corvane_port_standin SHARED tools/stall-check/port_standin.cc)
target_include_directories(corvane_port_standin PRIVATE ${IEEE1284_INCLUDE_DIR})
set_target_properties(corvane_port_standin PROPERTIES OUTPUT_NAME corvane-port-standin
                      LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})

add_executable(stall_check
  tools/stall-check/stall_check.cc
  tools/stall-check/stall_findings.cc
  bench/cpu_load.cc)
target_include_directories(stall_check PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(stall_check PRIVATE corvane_sim_run corvane_host Threads::Threads)
add_dependencies(stall_check corvane corvane_port_standin)

# The check's reading of a recorded line, on lines the simulated machine plays.
if(CORVANE_TESTS)
  add_executable(stall_check_tests tools/stall-check/stall_findings.cc
                                   tools/stall-check/stall_findings_test.cc)
  target_include_directories(stall_check_tests PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(stall_check_tests PRIVATE corvane_remote corvane_deck corvane_sim
                                                  GTest::gtest_main)
  gtest_discover_tests(stall_check_tests DISCOVERY_TIMEOUT 60)
endif()
