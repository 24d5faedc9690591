# SPDX-License-Identifier: MIT
# The two programs. corvane-sim's own code (the simulated run, its report and options) is a library
# of its own so that the tests reach it too; corvane's (its options, the preview it makes with that
# simulated run, the question, progress and end report) is another, on the host platform.
find_package(nlohmann_json 3 REQUIRED)
# The output file that respects what is at its path and leaves no temporary file on a signal,
# which corvane-titles writes its file with too.
add_library(corvane_output STATIC src/app/output_file.cc src/app/temp_file_cleanup.cc)
target_include_directories(corvane_output PUBLIC ${PROJECT_SOURCE_DIR}/src)
add_library(corvane_sim_app STATIC
  src/app/deck_charset.cc
  src/app/printable.cc
  src/app/report_warnings.cc
  src/app/sim_command.cc
  src/app/sim_options.cc
  src/app/sim_report.cc
  src/app/sim_run.cc
  src/app/title_hints.cc)
target_link_libraries(corvane_sim_app PUBLIC corvane_output corvane_program corvane_sim corvane_deck
                                             corvane_disk nlohmann_json::nlohmann_json)

add_library(corvane_app STATIC
  src/app/corvane_command.cc
  src/app/corvane_options.cc
  src/app/end_report.cc
  src/app/preview.cc
  src/app/progress.cc
  src/app/send_question.cc
  src/app/titles_once.cc)
target_link_libraries(corvane_app PUBLIC corvane_sim_app corvane_host)

add_executable(corvane src/app/corvane_main.cc)
target_link_libraries(corvane PRIVATE corvane_app)

add_executable(corvane-sim src/app/corvane_sim_main.cc)
target_link_libraries(corvane-sim PRIVATE corvane_sim_app)
