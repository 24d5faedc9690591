# SPDX-License-Identifier: MIT
# The release build takes the compiler and linker flags that Debian builds its packages with, as
# dpkg-buildflags gives them with every hardening feature on: stack protector, _FORTIFY_SOURCE,
# format checks, relro and immediate binding. Without dpkg-buildflags (not a Debian system) the
# build goes on with CMake's own flags.
option(CORVANE_DPKG_BUILDFLAGS "Release build with the flags of dpkg-buildflags" ON)

if(NOT CORVANE_DPKG_BUILDFLAGS OR NOT CMAKE_BUILD_TYPE STREQUAL "Release")
  return()
endif()
find_program(DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT DPKG_BUILDFLAGS)
  message(NOTICE "dpkg-buildflags not found: the release build has no Debian hardening flags")
  return()
endif()

function(corvane_dpkg_flags name out)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
            ${DPKG_BUILDFLAGS} --get ${name}
    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  set(${out} "${flags}" PARENT_SCOPE)
endfunction()

corvane_dpkg_flags(CPPFLAGS dpkg_cppflags)
corvane_dpkg_flags(CXXFLAGS dpkg_cxxflags)
corvane_dpkg_flags(LDFLAGS dpkg_ldflags)
# dpkg's -O2 comes before the release build's own -O3, which wins.
string(APPEND CMAKE_CXX_FLAGS " ${dpkg_cppflags} ${dpkg_cxxflags}")
string(APPEND CMAKE_EXE_LINKER_FLAGS " ${dpkg_ldflags}")
