// What corvane-sim costs for a full disc: 99 titles of 40 characters each, from start to report.
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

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

}  // namespace
}  // namespace corvane

BENCHMARK_MAIN();
