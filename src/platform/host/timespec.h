// SPDX-License-Identifier: MIT
#pragma once

#include <time.h>

#include <cstdint>

namespace corvane {

inline constexpr int64_t kNanosecondsPerSecond = 1'000'000'000;

/// Nanoseconds of a timespec, and back (for non-negative counts, as clocks give).
constexpr int64_t TimespecToNs(const timespec& t) {
  return static_cast<int64_t>(t.tv_sec) * kNanosecondsPerSecond + t.tv_nsec;
}
constexpr timespec NsToTimespec(int64_t ns) {
  return {static_cast<time_t>(ns / kNanosecondsPerSecond),
          static_cast<long>(ns % kNanosecondsPerSecond)};
}

/// The time on `clock` (CLOCK_MONOTONIC, a thread's CPU clock, ...) in nanoseconds.
inline int64_t ReadClockNs(clockid_t clock) {
  timespec ts{};
  clock_gettime(clock, &ts);
  return TimespecToNs(ts);
}

}  // namespace corvane
