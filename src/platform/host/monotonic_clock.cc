// SPDX-License-Identifier: MIT
#include "platform/host/monotonic_clock.h"

#include <cerrno>

#include "platform/host/timespec.h"

namespace corvane {

MonotonicClock::MonotonicClock() : start_ns_(ReadNanoseconds()) {}

int64_t MonotonicClock::ReadNanoseconds() {
  return ReadClockNs(CLOCK_MONOTONIC);
}

MachineTime MonotonicClock::Now() const {
  return FromNanoseconds(ReadNanoseconds() - start_ns_);
}

timespec MonotonicClock::Deadline(MachineTime t) const {
  int64_t ns = ToNanoseconds(t);
  if (FromNanoseconds(ns) < t) ++ns;
  return NsToTimespec(start_ns_ + ns);
}

void MonotonicClock::SleepUntil(const timespec& deadline) {
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
  }
}

timespec MonotonicClock::AfterMilliseconds(int64_t ms) {
  return NsToTimespec(ReadNanoseconds() + ms * 1'000'000);
}

}  // namespace corvane
