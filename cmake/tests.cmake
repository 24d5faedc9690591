# SPDX-License-Identifier: MIT
# The test executables, built with -DCORVANE_TESTS=ON (GoogleTest) from the tests each room lists
# (corvane_tests in its CMakeLists.txt). ctest runs them.
enable_testing()
include(GoogleTest)

get_property(unit_tests GLOBAL PROPERTY CORVANE_TESTS_corvane_tests)
add_executable(corvane_tests ${unit_tests})
target_link_libraries(corvane_tests PRIVATE corvane_app corvane_sim_app corvane_driver corvane_deck
                                            corvane_sim corvane_disk corvane_test_support GTest::gtest_main)
# The example files, which some tests run as users would.
target_compile_definitions(corvane_tests PRIVATE CORVANE_EXAMPLES_DIR="${PROJECT_SOURCE_DIR}/examples"
                                                CORVANE_DECKS_DIR="${PROJECT_SOURCE_DIR}/share/corvane/decks")
gtest_discover_tests(corvane_tests DISCOVERY_TIMEOUT 60)

# The host platform's tests and whole runs of the program on the host in real time.
get_property(host_tests GLOBAL PROPERTY CORVANE_TESTS_corvane_host_tests)
add_executable(corvane_host_tests ${host_tests})
target_link_libraries(corvane_host_tests PRIVATE corvane_app corvane_sim_app corvane_web
                                                 corvane_host corvane_transmit_host corvane_driver corvane_deck corvane_sim
                                                 corvane_test_support GTest::gtest_main)
target_compile_definitions(corvane_host_tests PRIVATE
                           CORVANE_WEB_SOURCE_PAGE="${PROJECT_SOURCE_DIR}/src/web/page")
# The calibration's test runs the real corvane on a pseudo-terminal.
add_dependencies(corvane_host_tests corvane)
target_compile_definitions(corvane_host_tests PRIVATE CORVANE_PROGRAM="$<TARGET_FILE:corvane>")
# The tests' own sound card, which ALSA loads from the build folder.
add_dependencies(corvane_host_tests asound_module_pcm_corvane_clock)
target_compile_definitions(corvane_host_tests PRIVATE
  CORVANE_CLOCK_CARD="$<TARGET_FILE:asound_module_pcm_corvane_clock>"
  CORVANE_EXAMPLES_DIR="${PROJECT_SOURCE_DIR}/examples")
# Real-time tests share the machine's cores: run them one at a time.
gtest_discover_tests(corvane_host_tests DISCOVERY_TIMEOUT 60 PROPERTIES RUN_SERIAL TRUE)

get_property(titles_tests GLOBAL PROPERTY CORVANE_TESTS_corvane_titles_tests)
add_executable(corvane_titles_tests ${titles_tests})
target_link_libraries(corvane_titles_tests PRIVATE corvane_titles corvane_sim_app corvane_test_support
                                                   GTest::gtest_main)
gtest_discover_tests(corvane_titles_tests DISCOVERY_TIMEOUT 60)

# corvane-web: its parts, and its server answering a client on loopback.
get_property(web_tests GLOBAL PROPERTY CORVANE_TESTS_corvane_web_tests)
add_executable(corvane_web_tests ${web_tests})
target_compile_definitions(corvane_web_tests PRIVATE
                           CORVANE_WEB_SOURCE_PAGE="${PROJECT_SOURCE_DIR}/src/web/page")
target_link_libraries(corvane_web_tests PRIVATE corvane_web corvane_test_support GTest::gtest_main)
gtest_discover_tests(corvane_web_tests DISCOVERY_TIMEOUT 60)

# Every include follows the table of rooms (HACKING.md), and no room includes another's private
# headers (corvane_library's PRIVATE_HEADERS).
get_property(private_headers GLOBAL PROPERTY CORVANE_PRIVATE_HEADERS)
string(REPLACE ";" "," private_headers "${private_headers}")
add_test(NAME include_rules
         COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
                 -DPRIVATE_HEADERS=${private_headers} -P
                 ${PROJECT_SOURCE_DIR}/tools/check-includes.cmake)
