# SPDX-License-Identifier: MIT
# The test executables, built with -DCORVANE_TESTS=ON (GoogleTest). ctest runs them.
find_package(GTest REQUIRED)
enable_testing()
include(GoogleTest)

# What the tests share (src/testing, namespace corvane::test): fakes that record, a temporary
# folder, renderings of what a play put on the port. Headers only.
add_library(corvane_test_support INTERFACE)
target_include_directories(corvane_test_support INTERFACE ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(corvane_test_support INTERFACE corvane_sim GTest::gtest)

corvane_tests(unit_tests platform platform/pc platform/sim remote entry driver charset deck app)
# Whole runs of the program on the host in real time (`*_host_test.cc`) join the host tests.
set(app_host_tests ${unit_tests})
list(FILTER unit_tests EXCLUDE REGEX "_host_test\\.cc$")
list(FILTER app_host_tests INCLUDE REGEX "_host_test\\.cc$")
add_executable(corvane_tests ${unit_tests})
target_link_libraries(corvane_tests PRIVATE corvane_app corvane_sim_app corvane_program corvane_deck corvane_sim
                                            corvane_disk corvane_test_support GTest::gtest_main)
gtest_discover_tests(corvane_tests DISCOVERY_TIMEOUT 60)

corvane_tests(host_tests platform/host)
add_executable(corvane_host_tests ${host_tests} ${app_host_tests})
target_link_libraries(corvane_host_tests PRIVATE corvane_app corvane_host corvane_program corvane_deck corvane_sim
                                                 corvane_test_support GTest::gtest_main)
# Real-time tests share the machine's cores: run them one at a time.
gtest_discover_tests(corvane_host_tests DISCOVERY_TIMEOUT 60 PROPERTIES RUN_SERIAL TRUE)
