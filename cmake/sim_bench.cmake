# corvane-sim's benchmark: built by the normal build, run by hand (build/sim_bench), never by ctest.
find_package(benchmark REQUIRED)
if(TARGET corvane_app)
  add_executable(sim_bench bench/sim_bench.cc)
  target_link_libraries(sim_bench PRIVATE corvane_app benchmark::benchmark)
endif()
