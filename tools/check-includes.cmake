# SPDX-License-Identifier: MIT
# The include check: every #include "..." of the project's sources is allowed by the table of
# rooms of HACKING.md (cmake/room_table.cmake reads it). A file belongs to the room of its folder;
# a header is found below src/ or the project's root, or beside the file that includes it. Fails,
# naming every include the table forbids, every source in a folder that is no room, and every
# header it cannot find. PRIVATE_HEADERS, a comma-separated list of headers by their path in the
# project ("src/driver/program_run.h"), are their room's own: an include of one from another room
# is a fault too. `make test` runs it as the test include_rules, with the build's private headers.
#   cmake -DSOURCE_DIR=<project> [-DPRIVATE_HEADERS=<header>,...] -P tools/check-includes.cmake
cmake_minimum_required(VERSION 3.20)
if(NOT SOURCE_DIR)
  get_filename_component(SOURCE_DIR "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
endif()
include("${SOURCE_DIR}/cmake/room_table.cmake")
string(REPLACE "," ";" private_headers "${PRIVATE_HEADERS}")
corvane_read_room_table("${SOURCE_DIR}/HACKING.md")

file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}"
     "${SOURCE_DIR}/src/*.h" "${SOURCE_DIR}/src/*.cc" "${SOURCE_DIR}/bench/*.h" "${SOURCE_DIR}/bench/*.cc"
     "${SOURCE_DIR}/fuzz/*.h" "${SOURCE_DIR}/fuzz/*.cc" "${SOURCE_DIR}/tools/*.h" "${SOURCE_DIR}/tools/*.cc")
set(faults)
foreach(source IN LISTS sources)
  get_filename_component(room "${source}" DIRECTORY)
  if(NOT room IN_LIST CORVANE_ROOMS)
    list(APPEND faults "${source}: its folder ${room} is no room of the table of rooms (HACKING.md)")
    continue()
  endif()
  set(test)
  if(source MATCHES "_test\\.cc$")
    set(test TEST)
  endif()
  file(STRINGS "${SOURCE_DIR}/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" header "${line}")
    if(EXISTS "${SOURCE_DIR}/${room}/${header}" AND NOT header MATCHES "/")
      continue()  # beside the file: its own room
    elseif(EXISTS "${SOURCE_DIR}/src/${header}")
      set(path "src/${header}")
    elseif(EXISTS "${SOURCE_DIR}/${header}")
      set(path "${header}")
    else()
      list(APPEND faults "${source}: includes \"${header}\", which is not in the tree")
      continue()
    endif()
    get_filename_component(to "${path}" DIRECTORY)
    corvane_room_may_include(ok "${room}" "${to}" ${test})
    if(path IN_LIST private_headers AND NOT room STREQUAL to)
      list(APPEND faults "${source}: includes \"${header}\", which is private to ${to}")
    elseif(NOT ok)
      list(APPEND faults "${source}: includes \"${header}\" of ${to}, which ${room} may not include")
    endif()
  endforeach()
endforeach()

list(LENGTH sources checked)
if(faults)
  list(LENGTH faults count)
  string(REPLACE ";" "\n  " listed "${faults}")
  message(FATAL_ERROR "${count} include(s) against the table of rooms (HACKING.md) or a room's private headers:\n  ${listed}")
endif()
list(LENGTH private_headers private)
message(STATUS "includes of ${checked} files follow the table of rooms (HACKING.md) and keep to "
               "the ${private} private header(s) given")
