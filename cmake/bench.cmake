# SPDX-License-Identifier: MIT
# Benchmarks: built by every build so that they keep compiling, run only by hand or by
# `make bench`, never by the tests.

# bench/timing_bench: real-time fidelity of the host platform, run idle and loaded by `make bench`.
add_executable(timing_bench
  bench/cpu_load.cc
  bench/naive_player.cc
  bench/timing_bench.cc
  bench/waveform_score.cc)
target_include_directories(timing_bench PRIVATE ${PROJECT_SOURCE_DIR}/bench)
target_link_libraries(timing_bench PRIVATE corvane_host corvane_driver corvane_deck)
set_target_properties(timing_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bench)
add_custom_target(bench
  COMMAND timing_bench
  COMMAND timing_bench --load
  DEPENDS timing_bench
  USES_TERMINAL
  COMMENT "Timing benchmark, idle and with every core loaded")

# bench/sim_bench: a full disc and long titles files through corvane-sim, on simulated time
# (build/sim_bench); bench/titles_bench: corvane-titles --fit on long titles (build/titles_bench).
# Built where Google Benchmark is installed (`make test` installs it).
find_package(benchmark QUIET)
if(benchmark_FOUND)
  add_executable(sim_bench bench/sim_bench.cc)
  target_link_libraries(sim_bench PRIVATE corvane_sim_app benchmark::benchmark)
  target_compile_definitions(sim_bench PRIVATE
                             CORVANE_DECKS_DIR="${PROJECT_SOURCE_DIR}/share/corvane/decks")
  # bench/sound_bench: the share of a core the sound card transmitter takes while it sends
  # (build/sound_bench).
  add_executable(sound_bench bench/sound_bench.cc)
  target_compile_definitions(sound_bench PRIVATE CORVANE_EXAMPLES_DIR="${PROJECT_SOURCE_DIR}/examples")
  target_link_libraries(sound_bench PRIVATE corvane_sim_run corvane_host corvane_transmit_host benchmark::benchmark)
  if(TARGET asound_module_pcm_corvane_clock)  # the tests' card, to send in real time too
    add_dependencies(sound_bench asound_module_pcm_corvane_clock)
    target_compile_definitions(sound_bench PRIVATE
      CORVANE_CLOCK_CARD="$<TARGET_FILE:asound_module_pcm_corvane_clock>")
  endif()
  add_executable(titles_bench bench/titles_bench.cc)
  target_link_libraries(titles_bench PRIVATE corvane_titles benchmark::benchmark)
endif()

# bench/web_bench: corvane-web on a full disc: a preview, the deck view following typing, the
# page's load and the server's memory with pages following a run (build/web_bench).
if(benchmark_FOUND)
  add_executable(web_bench bench/web_bench.cc)
  target_compile_definitions(web_bench PRIVATE
                             CORVANE_WEB_SOURCE_PAGE="${PROJECT_SOURCE_DIR}/src/web/page"
                             CORVANE_WEB_PROGRAM="$<TARGET_FILE:corvane-web>")
  target_link_libraries(web_bench PRIVATE corvane_web benchmark::benchmark)
  add_dependencies(web_bench corvane-web)
endif()
