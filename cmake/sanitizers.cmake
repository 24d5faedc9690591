# SPDX-License-Identifier: MIT
# Instrumented builds, each in a build folder of its own (the Makefile's `make check` drives them):
#   -DCORVANE_SANITIZE=address,undefined   AddressSanitizer and UndefinedBehaviorSanitizer
#   -DCORVANE_SANITIZE=thread              ThreadSanitizer
#   -DCORVANE_FUZZ=ON                      coverage for the libFuzzer targets of fuzz/ (with clang)
# Every finding ends the process: nothing is recovered from, so a report fails the run.
# The flags apply to every target defined after this file is included.

set(CORVANE_SANITIZE "" CACHE STRING "Sanitizers to build with (address,undefined or thread)")
option(CORVANE_FUZZ "Build the libFuzzer targets of fuzz/ (needs clang)" OFF)

if(CORVANE_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "CORVANE_FUZZ needs clang: -DCMAKE_CXX_COMPILER=clang++")
  endif()
  if(NOT CORVANE_SANITIZE)
    set(CORVANE_SANITIZE address,undefined)
  endif()
  # Coverage feedback for the fuzzer in every library; the fuzzer's own main comes at link time.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

if(CORVANE_SANITIZE)
  set(corvane_sanitize_flags
      -fsanitize=${CORVANE_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer -g)
  add_compile_options(${corvane_sanitize_flags})
  add_link_options(${corvane_sanitize_flags})
endif()
