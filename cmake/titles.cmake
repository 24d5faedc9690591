# SPDX-License-Identifier: MIT
# corvane-titles: writes a titles file from a CUE sheet, a playlist, audio files' tags or a CSV
# file. It only writes a titles file and shares no code with sending.
find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBCUE REQUIRED IMPORTED_TARGET libcue)
pkg_check_modules(TAGLIB REQUIRED IMPORTED_TARGET taglib)
find_path(LIBCSV_INCLUDE_DIR csv.h REQUIRED)
find_library(LIBCSV_LIBRARY csv REQUIRED)
add_library(libcsv INTERFACE IMPORTED)
target_include_directories(libcsv INTERFACE ${LIBCSV_INCLUDE_DIR})
target_link_libraries(libcsv INTERFACE ${LIBCSV_LIBRARY})

set(titles_src
  audio_source.cc
  csv_source.cc
  cue_source.cc
  deck_text.cc
  disc_fit.cc
  playlist_source.cc
  source_file.cc
  source_kind.cc
  text_encoding.cc
  title_format.cc
  titles_command.cc
  titles_options.cc
  titles_writer.cc)
list(TRANSFORM titles_src PREPEND ${PROJECT_SOURCE_DIR}/src/titles/)
add_library(corvane_titles STATIC ${titles_src})
target_include_directories(corvane_titles PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_compile_definitions(corvane_titles PRIVATE CORVANE_VERSION="${PROJECT_VERSION}")
target_link_libraries(corvane_titles PUBLIC corvane_output PkgConfig::LIBCUE PkgConfig::TAGLIB libcsv ICU::uc
                                            ICU::i18n)

add_executable(corvane-titles ${PROJECT_SOURCE_DIR}/src/titles/titles_main.cc)
target_link_libraries(corvane-titles PRIVATE corvane_titles)

# Its tests make their audio files with Debian's encoders and run the titles through the program
# on the virtual deck.
corvane_tests(titles_tests titles)
if(titles_tests)
  add_executable(corvane_titles_tests ${titles_tests})
  target_compile_definitions(corvane_titles_tests PRIVATE CORVANE_VERSION="${PROJECT_VERSION}")
  target_link_libraries(corvane_titles_tests PRIVATE corvane_titles corvane_sim_app
                                                     corvane_test_support GTest::gtest_main)
  gtest_discover_tests(corvane_titles_tests DISCOVERY_TIMEOUT 60)
endif()
