# SPDX-License-Identifier: MIT
# Reads the table of rooms of HACKING.md (between "<!-- rooms -->" and "<!-- /rooms -->"): a row
# per room, its folder in backquotes in the first column, what it holds, the rooms it may include,
# and the rooms its tests may include beyond those, each in backquotes ("every room" for the top
# floor). The last column of the row "tests" says what every test (*_test.cc) may include beyond
# its own room's rules. The build's link check and the include check (tools/check-includes.cmake)
# both read it, so HACKING.md holds the one table.
#
# The rooms of a cell: "every room" is "*", else each room in backquotes.
function(corvane_room_list result cell)
  set(list)
  if(cell MATCHES "^every room")
    set(list "*")
  else()
    string(REGEX MATCHALL "`[^`]+`" quoted "${cell}")
    foreach(item IN LISTS quoted)
      string(REPLACE "`" "" item "${item}")
      list(APPEND list "${item}")
    endforeach()
  endif()
  set(${result} "${list}" PARENT_SCOPE)
endfunction()

# corvane_read_room_table(FILE) sets, in the caller's scope:
#   CORVANE_ROOMS               the rooms' folders, relative to the project ("src/remote")
#   CORVANE_ROOM_<folder>       the rooms that room may include, or "*" for every room; the
#                               folder's '/' written '_' ("CORVANE_ROOM_src_remote")
#   CORVANE_ROOM_TESTS_<folder> what that room's tests may include beyond its own rules
#   CORVANE_ROOM_TESTS          what every test may include beyond its room's rules
function(corvane_read_room_table file)
  file(READ "${file}" text)
  string(FIND "${text}" "<!-- rooms -->" begin)
  string(FIND "${text}" "<!-- /rooms -->" end)
  if(begin EQUAL -1 OR end EQUAL -1 OR end LESS begin)
    message(FATAL_ERROR "${file} has no table of rooms between <!-- rooms --> and <!-- /rooms -->")
  endif()
  math(EXPR length "${end} - ${begin}")
  string(SUBSTRING "${text}" ${begin} ${length} table)
  if(table MATCHES ";")
    message(FATAL_ERROR "the table of rooms in ${file} may hold no ';'")
  endif()
  string(REPLACE "\n" ";" lines "${table}")
  set(rooms)
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^\\| ([^|]*) \\| [^|]* \\| ([^|]*) ?\\| ([^|]*) ?\\|$")
      continue()
    endif()
    set(room "${CMAKE_MATCH_1}")
    corvane_room_list(allowed "${CMAKE_MATCH_2}")
    corvane_room_list(tests_allowed "${CMAKE_MATCH_3}")
    if(room STREQUAL "room" OR room MATCHES "^-")
      continue()
    endif()
    if(room STREQUAL "tests")
      set(CORVANE_ROOM_TESTS "${tests_allowed}" PARENT_SCOPE)
      continue()
    endif()
    string(REPLACE "`" "" room "${room}")
    list(APPEND rooms "${room}")
    string(REPLACE "/" "_" key "${room}")
    set(CORVANE_ROOM_${key} "${allowed}" PARENT_SCOPE)
    set(CORVANE_ROOM_TESTS_${key} "${tests_allowed}" PARENT_SCOPE)
  endforeach()
  if(NOT rooms)
    message(FATAL_ERROR "the table of rooms in ${file} lists no room")
  endif()
  set(CORVANE_ROOMS "${rooms}" PARENT_SCOPE)
endfunction()

# corvane_room_may_include(RESULT FROM TO [TEST]): whether a file of room FROM may include a header
# of room TO; with TEST, for a test of room FROM.
function(corvane_room_may_include result from to)
  set(ok FALSE)
  string(REPLACE "/" "_" key "${from}")
  set(allowed "${CORVANE_ROOM_${key}}")
  if(from STREQUAL to OR allowed STREQUAL "*" OR to IN_LIST allowed)
    set(ok TRUE)
  elseif(ARGN STREQUAL "TEST" AND (to IN_LIST CORVANE_ROOM_TESTS OR to IN_LIST CORVANE_ROOM_TESTS_${key}))
    set(ok TRUE)
  endif()
  set(${result} ${ok} PARENT_SCOPE)
endfunction()
