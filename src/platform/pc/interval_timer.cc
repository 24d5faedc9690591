// SPDX-License-Identifier: MIT
#include "platform/pc/interval_timer.h"

namespace corvane {

void IntervalTimer::WriteControl(uint8_t value) {
  if ((value >> 6) != 0) return;  // channels 1 and 2, read-back: not modelled
  switch ((value >> 4) & 3) {
    case 0:
      return;  // counter latch: nothing to read back here
    case 1:
      access_ = Access::kLow;
      break;
    case 2:
      access_ = Access::kHigh;
      break;
    default:
      access_ = Access::kLowThenHigh;
      break;
  }
  expect_high_ = false;
}

void IntervalTimer::WriteCounter(uint8_t value, MachineTime now) {
  switch (access_) {
    case Access::kLow:
      Load(value, now);
      break;
    case Access::kHigh:
      Load(static_cast<uint32_t>(value) << 8, now);
      break;
    case Access::kLowThenHigh:
      if (!expect_high_) {
        low_ = value;
        expect_high_ = true;
      } else {
        expect_high_ = false;
        Load(low_ | (static_cast<uint32_t>(value) << 8), now);
      }
      break;
  }
}

void IntervalTimer::Load(uint32_t raw, MachineTime now) {
  divisor_ = raw == 0 ? kStandardDivisor : raw;
  period_start_ = now;
  ++generation_;
}

MachineTime IntervalTimer::NextTickAfter(MachineTime t) const {
  const MachineTime p = period();
  if (t < period_start_) return period_start_ + p;
  return period_start_ + ((t - period_start_) / p + 1) * p;
}

}  // namespace corvane
