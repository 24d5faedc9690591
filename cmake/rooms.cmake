# SPDX-License-Identifier: MIT
# The rooms of the house (HACKING.md, "The rooms"): each folder of src/ is one library built from
# the explicit list in its CMakeLists.txt, and links only the rooms the table of rooms allows it
# to include; its tests are listed there too and join one of the test executables.

include(${PROJECT_SOURCE_DIR}/cmake/room_table.cmake)
corvane_read_room_table(${PROJECT_SOURCE_DIR}/HACKING.md)
# The rooms the build adds and the links it allows come from there: a change reconfigures.
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                                                   ${PROJECT_SOURCE_DIR}/HACKING.md)

# Every header is included by its path below src/ ("remote/code_player.h"); the include check,
# not the include path, keeps a room to the headers it may use.
add_library(corvane_include INTERFACE)
target_include_directories(corvane_include INTERFACE ${PROJECT_SOURCE_DIR}/src)

# corvane_library(<target> SOURCES <file>... [LINKS <library>...] [PRIVATE_HEADERS <file>...]):
# the library of the room of the current folder (a room of the top floor may have one per
# program). A private header is the room's own: the include check (the test include_rules) fails
# any file of another room that includes it, whatever the table lets that room include.
function(corvane_library target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;LINKS;PRIVATE_HEADERS")
  file(RELATIVE_PATH room ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  add_library(${target} STATIC ${arg_SOURCES})
  target_link_libraries(${target} PUBLIC corvane_include ${arg_LINKS})
  set_property(TARGET ${target} PROPERTY CORVANE_ROOM ${room})
  set_property(GLOBAL APPEND PROPERTY CORVANE_ROOM_LIBRARIES ${target})
  foreach(header IN LISTS arg_PRIVATE_HEADERS)
    if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${header})
      message(FATAL_ERROR "${room}: the private header ${header} is not there")
    endif()
    set_property(GLOBAL APPEND PROPERTY CORVANE_PRIVATE_HEADERS ${room}/${header})
  endforeach()
endfunction()

# corvane_tests(<executable> <file>...): tests of the current folder, built into the test
# executable of that name when the tests are on (tests.cmake makes it).
function(corvane_tests executable)
  if(NOT CORVANE_TESTS)
    return()
  endif()
  set(files ${ARGN})
  list(TRANSFORM files PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  set_property(GLOBAL APPEND PROPERTY CORVANE_TESTS_${executable} ${files})
endfunction()

# Fails the configuration when a room's library links a room that the table does not let it
# include.
function(corvane_check_room_links)
  get_property(libraries GLOBAL PROPERTY CORVANE_ROOM_LIBRARIES)
  set(faults)
  foreach(target IN LISTS libraries)
    get_target_property(room ${target} CORVANE_ROOM)
    get_target_property(links ${target} LINK_LIBRARIES)
    foreach(link IN LISTS links)
      if(NOT link IN_LIST libraries)
        continue()
      endif()
      get_target_property(to ${link} CORVANE_ROOM)
      corvane_room_may_include(ok ${room} ${to})
      if(NOT ok)
        list(APPEND faults "${target} (${room}) links ${link} (${to})")
      endif()
    endforeach()
  endforeach()
  if(faults)
    string(REPLACE ";" "\n  " listed "${faults}")
    message(FATAL_ERROR "links against the table of rooms (HACKING.md):\n  ${listed}")
  endif()
endfunction()

# The targets of a folder and of every folder below it.
function(corvane_targets_below dir result)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    corvane_targets_below(${sub} below)
    list(APPEND targets ${below})
  endforeach()
  set(${result} ${targets} PARENT_SCOPE)
endfunction()

# Fails the configuration when a source file of src/ is in no target: with explicit lists, a file
# left out of its room's list would otherwise never be built, and a test never run.
function(corvane_check_sources_built)
  corvane_targets_below(${PROJECT_SOURCE_DIR} targets)
  set(built)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    get_target_property(dir ${target} SOURCE_DIR)
    foreach(source IN LISTS sources)
      get_filename_component(source ${source} ABSOLUTE BASE_DIR ${dir})
      list(APPEND built ${source})
    endforeach()
  endforeach()
  file(GLOB_RECURSE present ${PROJECT_SOURCE_DIR}/src/*.cc)
  if(NOT CORVANE_TESTS)
    list(FILTER present EXCLUDE REGEX "_test\\.cc$")
    list(FILTER present EXCLUDE REGEX "/src/testing/")
  endif()
  set(missing)
  foreach(source IN LISTS present)
    if(NOT source IN_LIST built)
      file(RELATIVE_PATH shown ${PROJECT_SOURCE_DIR} ${source})
      list(APPEND missing ${shown})
    endif()
  endforeach()
  if(missing)
    string(REPLACE ";" "\n  " listed "${missing}")
    message(FATAL_ERROR "sources in no target (add them to their folder's CMakeLists.txt):\n  ${listed}")
  endif()
endfunction()
