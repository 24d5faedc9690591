// SPDX-License-Identifier: MIT
// Plays codes in real time on the host platform into a recording port, then the same codes
// through a naive sleep-per-tick player, and tells how well a deck would have heard each.
//   timing_bench [--load] [--codes N]

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <span>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cpu_load.h"
#include "naive_player.h"
#include "platform/host/host_platform.h"
#include "recording_port.h"
#include "remote/key_codes.h"
#include "remote/line_judge.h"
#include "remote/transmitter.h"
#include "waveform_score.h"

namespace corvane::bench {
namespace {

constexpr uint16_t kPort = 0x378;
/// Rest before each code: every code differs from the one before, so presses cannot merge.
constexpr int kDelayMs = 5;
constexpr int64_t kIdleMeasureMs = 1000;

struct Options {
  bool load = false;
  int codes = 2000;
};

Options ParseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--load") == 0) {
      options.load = true;
    } else if (std::strcmp(argv[i], "--codes") == 0 && i + 1 < argc) {
      options.codes = std::max(1, std::atoi(argv[++i]));
    } else {
      std::fprintf(stderr, "usage: timing_bench [--load] [--codes N]\n");
      std::exit(2);
    }
  }
  return options;
}

std::string Bits(unsigned value, int count) {
  std::string bits;
  for (int k = 0; k < count; ++k) bits += (value >> k) & 1 ? '1' : '0';
  return bits;
}

/// Deck keys and keyboard codes in turn, so no two codes in a row are equal.
std::vector<std::string> MakeCodes(int count) {
  std::vector<std::string> codes;
  for (int i = 0; i < count; ++i) {
    const int n = i / 2;
    if (i % 2 == 0) {
      codes.emplace_back(TrackKeyCodes[n % kTrackKeyCount]);
    } else {
      codes.push_back(Bits(static_cast<unsigned>('A' + n % 26), 8) + std::string(KeybCodeSuffix));
    }
  }
  return codes;
}

struct Run {
  std::vector<int64_t> lateness;
  int lost = 0;      ///< codes no receiver reads, after any resending
  int resent = 0;    ///< plays of lost codes made again
  int doubtful = 0;  ///< codes some receiver may take wrongly or not at all
  /// For each code, whether the player named it (doubtful, or lost after resending): a code the
  /// deck missed that was not named is damage the user is never told of.
  std::vector<bool> named;
  std::vector<StampedWrite> writes;
  std::vector<SendWindow> windows;
  double cpu = 0;       ///< share of one core while the codes played
  double idle_cpu = 0;  ///< share of one core at the standard rate afterwards
  int late_codes = 0;
  bool real_time = false;
};

/// Processor time of this program alone, the busy threads left out.
int64_t OwnCpuNs(const CpuLoad& load) {
  return load.OthersCpuNs();
}

/// A play's level change later than this is counted as late.
constexpr int64_t kLateEdgeNs = 150'000;

void Count(CodeJudgement::Verdict verdict, Run& run) {
  if (verdict == CodeJudgement::Verdict::kLost) ++run.lost;
  if (verdict == CodeJudgement::Verdict::kDoubtful) ++run.doubtful;
  run.named.push_back(verdict != CodeJudgement::Verdict::kRead);
}

void Count(const CodeDamage* damage, Run& run) {
  if (!damage) {
    run.named.push_back(false);
    return;
  }
  run.resent += damage->resent();
  Count(damage->last().verdict, run);
}

/// The baseline never sends again: each code's level changes, in the order written, judged as
/// the player judges its own.
void JudgeRecorded(const std::vector<StampedWrite>& writes, const std::vector<std::string>& codes,
                   Run& run) {
  std::vector<MachineTime> changes;
  bool mark = false;
  for (const StampedWrite& w : writes) {
    if ((w.value != 0) == mark) continue;
    mark = !mark;
    changes.push_back(FromNanoseconds(w.ns));
  }
  size_t at = 0;
  for (const std::string& code : codes) {
    const size_t count = std::min(changes.size() - at, 3 * (2 + 2 * code.size()));
    const CodeJudgement judgement =
        JudgeCode(code, WholePlay(code, std::span<const MachineTime>(changes.data() + at, count)));
    at += count;
    Count(judgement.verdict, run);
  }
}

double Share(int64_t cpu_ns, int64_t wall_ns) {
  return wall_ns > 0 ? 100.0 * static_cast<double>(cpu_ns) / static_cast<double>(wall_ns) : 0;
}

Run PlayOnHost(const std::vector<std::string>& codes, const CpuLoad& load) {
  Run run;
  RecordingPort port(kPort, codes.size() * 400);
  std::ostringstream notices;
  {
    HostPlatform::Options options;
    options.input_fd = -1;
    options.output_fd = -1;
    options.port_device = &port;
    options.notices = &notices;
    options.on_play = [&run](const PlayRecord& record) {
      run.lateness.insert(run.lateness.end(), record.tick_late_ns.begin(),
                          record.tick_late_ns.end());
      if (record.worst_edge_late_ns > kLateEdgeNs) ++run.late_codes;
    };
    run.lateness.reserve(codes.size() * 400);
    HostPlatform host({}, options);
    TransmitterSettings settings;
    settings.CommandDelay = kDelayMs;
    const std::unique_ptr<CodeOutput> transmitter =
        MakeTransmitter(host.dos(), host.pc(), settings);
    int64_t cpu = OwnCpuNs(load), wall = MonotonicNs();
    run.windows.reserve(codes.size());
    for (const std::string& code : codes) {
      const int64_t called = MonotonicNs();
      transmitter->SendCode(code);
      run.windows.push_back({called, MonotonicNs()});
      Count(transmitter->damage(), run);
    }
    run.cpu = Share(OwnCpuNs(load) - cpu, MonotonicNs() - wall);
    cpu = OwnCpuNs(load);
    wall = MonotonicNs();
    std::this_thread::sleep_for(std::chrono::milliseconds(kIdleMeasureMs));
    run.idle_cpu = Share(OwnCpuNs(load) - cpu, MonotonicNs() - wall);
  }
  const std::string text = notices.str();
  std::cerr << text;
  run.real_time = text.find("no real-time priority") == std::string::npos;
  run.writes = port.writes();
  return run;
}

Run PlayNaive(const std::vector<std::string>& codes, const CpuLoad& load) {
  Run run;
  RecordingPort port(kPort, codes.size() * 400);
  const int64_t cpu = OwnCpuNs(load), wall = MonotonicNs();
  run.lateness = PlayNaively(codes, kDelayMs, port, run.windows);
  run.cpu = Share(OwnCpuNs(load) - cpu, MonotonicNs() - wall);
  run.writes = port.writes();
  JudgeRecorded(run.writes, codes, run);
  return run;
}

struct Figures {
  std::string presses;
  int doubled = 0;  ///< codes the deck took twice or more
  int wrong = 0;    ///< codes during which the deck took another key
  int unnamed =
      0;  ///< codes the deck missed, took twice or took wrongly that the player did not name
  double damaged = 0;
  double p50 = 0, p99 = 0, p999 = 0, max = 0;  // µs
};

double PercentileUs(const std::vector<int64_t>& sorted, double q) {
  if (sorted.empty()) return 0;
  const size_t k = std::min(sorted.size() - 1, static_cast<size_t>(q * sorted.size()));
  return static_cast<double>(sorted[k]) / 1000.0;
}

/// With `tell`, each code the deck got wrong that the player did not name goes to stderr.
Figures Summarise(Run& run, const std::vector<std::string>& codes, bool tell) {
  const WaveformScore score = ScoreWaveform(run.writes, codes, run.windows);
  std::sort(run.lateness.begin(), run.lateness.end());
  Figures f;
  f.presses = std::to_string(score.presses_recognised) + "/" + std::to_string(codes.size());
  f.doubled = static_cast<int>(score.doubled.size());
  f.wrong = static_cast<int>(score.wrong.size());
  std::vector<bool> spoiled(codes.size(), false);
  for (const std::vector<size_t>* list : {&score.missed, &score.doubled, &score.wrong}) {
    for (size_t k : *list) spoiled[k] = true;
  }
  for (size_t k = 0; k < codes.size(); ++k) {
    if (spoiled[k] && (k >= run.named.size() || !run.named[k])) {
      ++f.unnamed;
      if (tell) std::fprintf(stderr, "unnamed: code %zu (%s)\n", k, codes[k].c_str());
    }
  }
  f.damaged = 100.0 * score.frames_damaged / std::max(1, score.frames_sent);
  f.p50 = PercentileUs(run.lateness, 0.5);
  f.p99 = PercentileUs(run.lateness, 0.99);
  f.p999 = PercentileUs(run.lateness, 0.999);
  f.max = run.lateness.empty() ? 0 : run.lateness.back() / 1000.0;
  return f;
}

void PrintDetail(const char* name, const Figures& f, const Run& run) {
  std::printf(
      "%-9s presses=%s damaged=%.2f%% lost=%d resent=%d doubtful=%d doubled=%d wrong=%d "
      "unnamed=%d ticks=%zu p50=%.1fus p99=%.1fus p999=%.1fus max=%.0fus cpu=%.1f%%\n",
      name, f.presses.c_str(), f.damaged, run.lost, run.resent, run.doubtful, f.doubled, f.wrong,
      f.unnamed, run.lateness.size(), f.p50, f.p99, f.p999, f.max, run.cpu);
}

int Main(int argc, char** argv) {
  const Options options = ParseOptions(argc, argv);
  const std::vector<std::string> codes = MakeCodes(options.codes);
  CpuLoad load(options.load);
  Run host = PlayOnHost(codes, load);
  Run naive = PlayNaive(codes, load);
  const Figures h = Summarise(host, codes, true);
  const Figures b = Summarise(naive, codes, false);
  PrintDetail("host:", h, host);
  PrintDetail("baseline:", b, naive);
  std::printf(
      "timing: presses=%s damaged=%.2f%% lost=%d resent=%d doubtful=%d doubled=%d unnamed=%d "
      "p50=%.1fus p99=%.1fus "
      "p999=%.1fus max=%.0fus cpu=%.1f%% idle_cpu=%.1f%% late_codes=%d real_time=%s load=%s "
      "baseline_presses=%s baseline_lost=%d baseline_doubtful=%d baseline_p99=%.1fus "
      "baseline_p999=%.0fus baseline_max=%.0fus baseline_damaged=%.2f%%\n",
      h.presses.c_str(), h.damaged, host.lost, host.resent, host.doubtful, h.doubled, h.unnamed,
      h.p50, h.p99, h.p999, h.max, host.cpu, host.idle_cpu, host.late_codes,
      host.real_time ? "yes" : "no", options.load ? "yes" : "no", b.presses.c_str(), naive.lost,
      naive.doubtful, b.p99, b.p999, b.max, b.damaged);
  return 0;
}

}  // namespace
}  // namespace corvane::bench

int main(int argc, char** argv) {
  return corvane::bench::Main(argc, argv);
}
