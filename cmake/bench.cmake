# bench/timing_bench: real-time fidelity of the host platform. Built by every build so that it
# keeps compiling; run only by `make bench` (the `bench` target), never by the tests.
file(GLOB bench_src CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/bench/*.cc)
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
