// SPDX-License-Identifier: MIT
#pragma once

#include <time.h>

#include <cstdint>

#include "platform/machine_time.h"

namespace corvane {

/// CLOCK_MONOTONIC counted from the moment the clock was made, as machine time. It never jumps
/// with the wall clock, so tick deadlines computed from it stay on their period.
class MonotonicClock {
 public:
  MonotonicClock();

  /// Machine time since the clock was made.
  MachineTime Now() const;
  /// The absolute CLOCK_MONOTONIC instant of machine time `t`, rounded up, so a sleep to it never
  /// ends before `t`.
  timespec Deadline(MachineTime t) const;
  /// Sleeps until the absolute CLOCK_MONOTONIC instant `deadline`; a signal does not cut it short.
  static void SleepUntil(const timespec& deadline);
  /// The absolute CLOCK_MONOTONIC instant `ms` milliseconds from now.
  static timespec AfterMilliseconds(int64_t ms);
  /// Nanoseconds on CLOCK_MONOTONIC.
  static int64_t ReadNanoseconds();

 private:
  int64_t start_ns_;
};

}  // namespace corvane
