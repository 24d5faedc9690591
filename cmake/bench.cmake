# Benchmarks: built by every build so that they keep compiling, run only by hand or by
# `make bench`, never by the tests.

# bench/timing_bench: real-time fidelity of the host platform, run idle and loaded by `make bench`.
file(GLOB bench_src CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/bench/*.cc)
list(FILTER bench_src EXCLUDE REGEX "sim_bench\\.cc$")
if(bench_src AND TARGET corvane_host AND TARGET corvane_program AND TARGET corvane_deck)
  add_executable(timing_bench ${bench_src})
  target_include_directories(timing_bench PRIVATE ${PROJECT_SOURCE_DIR}/bench)
  target_link_libraries(timing_bench PRIVATE corvane_host corvane_program corvane_deck)
  set_target_properties(timing_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bench)
  add_custom_target(bench
    COMMAND timing_bench
    COMMAND timing_bench --load
    DEPENDS timing_bench
    USES_TERMINAL
    COMMENT "Timing benchmark, idle and with every core loaded")
endif()

# bench/sim_bench: a full disc through corvane-sim, on simulated time (build/sim_bench), built
# where Google Benchmark is installed (`make test` installs it).
find_package(benchmark QUIET)
if(benchmark_FOUND AND TARGET corvane_app)
  add_executable(sim_bench bench/sim_bench.cc)
  target_link_libraries(sim_bench PRIVATE corvane_app benchmark::benchmark)
endif()
