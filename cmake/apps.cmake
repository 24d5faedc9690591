# The two programs. corvane runs the program on the host platform and links nothing else;
# corvane-sim's own code (the simulated run, its report and options) is a library of its own so
# that the tests reach it too.
find_package(nlohmann_json 3 REQUIRED)
add_library(corvane_sim_app STATIC
  src/app/deck_charset.cc
  src/app/output_file.cc
  src/app/printable.cc
  src/app/report_warnings.cc
  src/app/sim_command.cc
  src/app/sim_options.cc
  src/app/sim_report.cc
  src/app/sim_run.cc
  src/app/temp_file_cleanup.cc
  src/app/title_hints.cc)
target_link_libraries(corvane_sim_app PUBLIC corvane_program corvane_sim corvane_deck corvane_disk
                                             nlohmann_json::nlohmann_json)

add_executable(corvane src/app/corvane_main.cc)
target_link_libraries(corvane PRIVATE corvane_program corvane_host)

add_executable(corvane-sim src/app/corvane_sim_main.cc)
target_link_libraries(corvane-sim PRIVATE corvane_sim_app)
