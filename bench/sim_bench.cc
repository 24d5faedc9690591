// SPDX-License-Identifier: MIT
// What corvane-sim costs for a full disc: 99 titles of 40 characters each, from start to report;
// and how much faster a disc goes as each shipped deck profile allows than as the DOS program.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/sim_report.h"
#include "app/sim_run.h"

namespace corvane {
namespace {

std::string FullDisc() {
  std::string titles = "A disc title of forty characters, exact.\r\n";
  for (int track = 1; track <= 99; ++track) {
    std::string title = "Track " + std::to_string(track) + " of a full disc, Abcdefghijklmnopqrstu";
    titles += title.substr(0, 40) + "\r\n";
  }
  return titles;
}

void RunFullDisc(benchmark::State& state, const std::string& ini) {
  const std::string titles = FullDisc();
  const SimSetup setup = [&](Simulation& sim) {
    sim.AddFile("titles.txt", titles);
    sim.AddFile("Corvane.ini", ini);
  };
  for (auto _ : state) {
    std::ostringstream err;
    const SimRun run = RunOnVirtualDeck({"titles.txt"}, err, nullptr, setup);
    const std::string report = RenderReport(BuildReport(run));
    benchmark::DoNotOptimize(report.data());
    if (run.track_titles.size() != 99) state.SkipWithError("the deck lost titles");
  }
}

void BM_FullDiscByKeyboardCodes(benchmark::State& state) {
  RunFullDisc(state, "UseKeybRemoteCodes=1\r\n");
}
void BM_FullDiscByDeckKeys(benchmark::State& state) {
  RunFullDisc(state, "UseKeybRemoteCodes=0\r\n");
}

BENCHMARK(BM_FullDiscByKeyboardCodes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullDiscByDeckKeys)->Unit(benchmark::kMillisecond);

/// A full disc of 1,700 characters: the disc title and 99 track titles of 17 characters each.
std::string DiscOf1700() {
  std::string titles = "A disc of titles.\r\n";
  for (int track = 1; track <= 99; ++track) {
    titles += ("Track " + std::to_string(track) + " of a disc..").substr(0, 17) + "\r\n";
  }
  return titles;
}

/// The profiles shipped with the programs, by path, in the order of their names.
std::vector<std::string> ShippedProfiles() {
  std::vector<std::string> paths;
  for (const auto& entry : std::filesystem::directory_iterator(CORVANE_DECKS_DIR)) {
    if (entry.path().extension() == ".deck") paths.push_back(entry.path().string());
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

const std::vector<std::string> kProfiles = ShippedProfiles();

/// The same disc titled on the virtual deck as the DOS program times it and as fast as each
/// shipped profile allows (Timing=deck): the simulated sending times (dos_s, deck_s) and their
/// ratio. The deck must end with the same titles both ways.
void BM_DeckTiming(benchmark::State& state) {
  const std::string& profile = kProfiles[static_cast<size_t>(state.range(0))];
  std::ifstream file(profile);
  std::stringstream text;
  text << file.rdbuf();
  const std::string titles = DiscOf1700();
  const auto run_with = [&](const std::string& timing) {
    const SimSetup setup = [&](Simulation& sim) {
      sim.AddFile("titles.txt", titles);
      sim.AddFile(profile, text.str());
      sim.AddFile("Corvane.ini", "Deck=" + profile + "\r\nTiming=" + timing + "\r\n");
    };
    std::ostringstream err;
    return RunOnVirtualDeck({"titles.txt"}, err, nullptr, setup);
  };
  MachineTime dos = 0;
  MachineTime deck = 0;
  for (auto _ : state) {
    const SimRun by_dos = run_with("dos");
    const SimRun by_deck = run_with("deck");
    if (by_dos.track_titles.size() != 99 || by_dos.track_titles != by_deck.track_titles ||
        by_dos.disc_title != by_deck.disc_title) {
      state.SkipWithError("the deck ends with other titles under Timing=deck");
      return;
    }
    dos = BuildReport(by_dos).time;
    deck = BuildReport(by_deck).time;
  }
  state.SetLabel(std::filesystem::path(profile).stem().string());
  state.counters["dos_s"] = static_cast<double>(dos) / kUnitsPerSecond;
  state.counters["deck_s"] = static_cast<double>(deck) / kUnitsPerSecond;
  state.counters["ratio"] = deck > 0 ? static_cast<double>(dos) / static_cast<double>(deck) : 0;
}

BENCHMARK(BM_DeckTiming)
    ->ArgName("profile")
    ->DenseRange(0, static_cast<int>(kProfiles.size()) - 1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

/// A titles file on disk of `lines` lines, numbered 1 to 255 over and over or not numbered (all
/// after the 255th are then skipped with a message).
std::string LongTitlesFile(int64_t lines, bool numbered) {
  const std::string path = "/tmp/corvane-sim-bench-" + std::to_string(getpid()) + ".txt";
  std::ofstream out(path, std::ios::binary);
  for (int64_t k = 0; k < lines; ++k) {
    if (numbered) out << k % 255 + 1 << ") ";
    out << "A title of a long titles file, line " << k << "\r\n";
  }
  return path;
}

/// corvane-sim's memory on a long titles file, its console streamed away as the command does:
/// the peak resident set (peak_rss_kB, of the whole process) stays the same however long the
/// file is.
void BM_LongTitlesFile(benchmark::State& state) {
  const std::string path = LongTitlesFile(state.range(0), state.range(1) != 0);
  for (auto _ : state) {
    std::ostringstream err;
    std::ofstream console("/dev/null");
    const SimRun run = RunOnVirtualDeck({path}, err, nullptr, {}, {}, &console);
    benchmark::DoNotOptimize(run.press_count);
  }
  std::remove(path.c_str());
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_kB"] = static_cast<double>(usage.ru_maxrss);
}

BENCHMARK(BM_LongTitlesFile)
    ->ArgNames({"lines", "numbered"})
    ->Args({1'000'000, 0})
    ->Args({4'000'000, 0})
    ->Args({500, 1})
    ->Args({2'000, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace corvane

BENCHMARK_MAIN();
