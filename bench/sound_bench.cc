// SPDX-License-Identifier: MIT
// What the sound card transmitter costs while it sends: the examples' whole disc by the real
// program on the host, through ALSA's null device at the highest rate the transmitter picks
// (192 kHz), every code's frames computed and every wait written as silence. The null device
// plays at once, so the run takes only the work it is; core_percent, that work over the length
// of the line, is the share of one core that sending in real time takes (a real card adds the
// copy into its buffer, and a few dozen wake-ups a second).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/sim_run.h"
#include "driver/program.h"
#include "platform/host/host_platform.h"
#include "platform/host/timespec.h"
#include "transmit/host/host_transmitters.h"

namespace corvane {
namespace {

std::string Example(const std::string& name) {
  std::ifstream in(std::string(CORVANE_EXAMPLES_DIR) + "/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

/// The examples' disc through the sound card `device`, looked up in `sound_config` (the system's
/// when empty).
void WholeDisc(benchmark::State& state, const std::string& device,
               const std::string& sound_config) {
  const std::string titles = Example("titles.txt");
  const std::string ini = Example("Corvane.ini") + "Transmitter=audio:" + device + "\r\n";
  std::string folder = (std::filesystem::temp_directory_path() / "corvane-sound-XXXXXX").string();
  if (!mkdtemp(folder.data())) return state.SkipWithError("no temporary folder");
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  std::ofstream("titles.txt", std::ios::binary) << titles;
  std::ofstream("Corvane.ini", std::ios::binary) << ini;

  std::ostringstream sim_err;
  const SimRun sim = RunOnVirtualDeck({"titles.txt"}, sim_err, nullptr, [&](Simulation& s) {
    s.AddFile("titles.txt", titles);
    s.AddFile("Corvane.ini", ini);
  });
  const double line_s = static_cast<double>(sim.end) / kUnitsPerSecond;
  const int console = open("/dev/null", O_WRONLY | O_CLOEXEC);
  int64_t cpu_ns = 0;
  int runs = 0;
  for (auto _ : state) {
    std::ostringstream err;
    const int64_t start = ReadClockNs(CLOCK_PROCESS_CPUTIME_ID);
    int exit_code;
    {
      HostPlatform::Options options;
      options.input_fd = -1;
      options.output_fd = console;
      options.notices = &err;
      options.transmitters = HostTransmitters{.sound_config = sound_config};
      HostPlatform host({"titles.txt"}, options);
      RunObserver no_observer;
      exit_code = RunCorvane(host.dos(), host.pc(), err, no_observer);
    }
    cpu_ns += ReadClockNs(CLOCK_PROCESS_CPUTIME_ID) - start;
    ++runs;
    if (exit_code != 0) state.SkipWithError(("the run failed: " + err.str()).c_str());
  }
  close(console);
  std::filesystem::current_path(before);
  std::filesystem::remove_all(folder);
  const double cpu_s = static_cast<double>(cpu_ns) / 1e9 / runs;
  state.counters["line_s"] = line_s;
  state.counters["cpu_ms"] = cpu_s * 1e3;
  state.counters["core_percent"] = 100 * cpu_s / line_s;
}

void BM_SoundCardWholeDisc(benchmark::State& state) {
  WholeDisc(state, "null", "");
}
BENCHMARK(BM_SoundCardWholeDisc)->Unit(benchmark::kMillisecond);

#ifdef CORVANE_CLOCK_CARD
/// The same in real time, on the tests' card, which plays at 96 kHz on the clock (and copies
/// every sample it is given into its recording, as a card's driver copies into its buffer): the
/// wake-ups of sending in real time included. One run takes the length of the line.
void BM_SoundCardWholeDiscInRealTime(benchmark::State& state) {
  const std::string line = (std::filesystem::temp_directory_path() /
                            ("corvane-sound-line-" + std::to_string(getpid()) + ".wav"))
                               .string();
  WholeDisc(state, "card",
            "pcm_type.corvane_clock { lib \"" CORVANE_CLOCK_CARD
            "\" }\n"
            "pcm.card { type corvane_clock line \"" +
                line + "\" max_rate 96000 }\n");
  std::filesystem::remove(line);
}
BENCHMARK(BM_SoundCardWholeDiscInRealTime)->Unit(benchmark::kMillisecond)->Iterations(1);
#endif

}  // namespace
}  // namespace corvane

BENCHMARK_MAIN();
