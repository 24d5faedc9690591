// SPDX-License-Identifier: MIT
// What corvane-titles --fit costs: one title of a growing length (the time must grow no faster
// than the title), and the hardest disc of bounded size, 255 titles of 250 bytes that must each
// shrink to one cell.
#include <benchmark/benchmark.h>

#include <string>

#include "titles/titles_writer.h"

namespace corvane::titles {
namespace {

const char* const kWords[] = {"alpha", "(live)", "Píseň", "[x]", "Москва", "beta", "c"};

/// Words, brackets and letters beyond ASCII, `bytes` long or a word longer.
std::string Title(size_t bytes, size_t seed) {
  std::string title;
  for (size_t k = seed; title.size() < bytes; ++k) {
    title += kWords[(k * 7 + k / 3) % std::size(kWords)];
    title += ' ';
  }
  return title;
}

void Fit(benchmark::State& state, const Album& album) {
  WriteOptions fit;
  fit.fit = true;
  fit.no_disc_title = true;
  for (auto _ : state) {
    Notices notices;
    const std::string file = WriteTitlesFile(album, fit, "bench", notices);
    benchmark::DoNotOptimize(file.data());
  }
}

void BM_FitOneLongTitle(benchmark::State& state) {
  Album album;
  album.source = "bench.csv";
  album.tracks.push_back({1, Title(static_cast<size_t>(state.range(0)), 0), "", "row 1"});
  Fit(state, album);
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_FitAFullDiscOfLongTitles(benchmark::State& state) {
  Album album;
  album.source = "bench.csv";
  for (int track = 1; track <= 255; ++track) {
    std::string title = Title(250, static_cast<size_t>(track));
    album.tracks.push_back({track, title.substr(0, title.rfind(' ', 240)), "", "row"});
  }
  Fit(state, album);
}

BENCHMARK(BM_FitOneLongTitle)
    ->ArgName("bytes")
    ->Arg(80'000)
    ->Arg(1'000'000)
    ->Arg(4'000'000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FitAFullDiscOfLongTitles)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace corvane::titles

BENCHMARK_MAIN();
