// SPDX-License-Identifier: MIT
#include "platform/host/deadline_wait.h"

#include "platform/host/monotonic_clock.h"
#include "platform/host/timespec.h"

namespace corvane {

void WaitUntil(const timespec& deadline, int64_t spin_ns) {
  const int64_t deadline_ns = TimespecToNs(deadline);
  if (spin_ns <= 0) {
    MonotonicClock::SleepUntil(deadline);
    return;
  }
  if (MonotonicClock::ReadNanoseconds() + spin_ns < deadline_ns) {
    MonotonicClock::SleepUntil(NsToTimespec(deadline_ns - spin_ns));
  }
  while (MonotonicClock::ReadNanoseconds() < deadline_ns) {
  }
}

}  // namespace corvane
