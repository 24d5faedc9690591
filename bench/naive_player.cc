// SPDX-License-Identifier: MIT
#include "naive_player.h"

#include <time.h>

#include "platform/host/timespec.h"
#include "platform/machine_time.h"
#include "remote/frame_builder.h"

namespace corvane::bench {

namespace {

constexpr uint16_t kPort = 0x378;
constexpr int64_t kPeriodNs = 716LL * 1'000'000'000 / kTimerInputHz;

void SleepUntilNs(int64_t ns) {
  const timespec deadline = NsToTimespec(ns);
  clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr);
}

}  // namespace

std::vector<int64_t> PlayNaively(const std::vector<std::string>& codes, int delay_ms,
                                 RecordingPort& port, std::vector<SendWindow>& windows) {
  std::vector<int64_t> lateness;
  lateness.reserve(codes.size() * 400);
  for (const std::string& code : codes) {
    const SampleSequence samples = BuildSampleSequence(code);
    const int64_t called = MonotonicNs();
    const int64_t start = called + delay_ms * 1'000'000LL;
    for (int k = 0; k < samples.count; ++k) {
      const int64_t deadline = start + k * kPeriodNs;
      SleepUntilNs(deadline);
      lateness.push_back(MonotonicNs() - deadline);
      port.Record(kPort, samples.data()[k]);
    }
    windows.push_back({called, MonotonicNs()});
  }
  return lateness;
}

}  // namespace corvane::bench
