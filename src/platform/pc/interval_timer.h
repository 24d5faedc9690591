// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "platform/machine_time.h"

namespace corvane {

/// Channel 0 of the 8253/8254 programmable interval timer. The control byte at port 0x43 selects
/// how the divisor is written at port 0x40 (low byte, high byte, or low then high); once the
/// divisor is complete a new period starts, and tick k of it comes k * divisor input-clock cycles
/// after its start (a divisor of 0 counts as 65536). Ticks are computed from the start of the
/// period, never by adding periods, so nothing drifts.
class IntervalTimer {
 public:
  static constexpr uint32_t kStandardDivisor = 65536;

  /// Port 0x43. Only channel 0 is modelled; control bytes for other channels are ignored.
  void WriteControl(uint8_t value);
  /// Port 0x40, at machine time `now`.
  void WriteCounter(uint8_t value, MachineTime now);

  uint32_t divisor() const { return divisor_; }
  MachineTime period_start() const { return period_start_; }
  MachineTime period() const { return static_cast<MachineTime>(divisor_) * kUnitsPerCycle; }
  /// The first tick strictly after `t`.
  MachineTime NextTickAfter(MachineTime t) const;
  /// Grows by one whenever a new period starts, so a thread that waits for a tick can notice.
  uint64_t generation() const { return generation_; }

 private:
  void Load(uint32_t raw, MachineTime now);

  enum class Access { kLow, kHigh, kLowThenHigh };
  Access access_ = Access::kLowThenHigh;
  bool expect_high_ = false;
  uint8_t low_ = 0;
  uint32_t divisor_ = kStandardDivisor;
  MachineTime period_start_ = 0;
  uint64_t generation_ = 0;
};

}  // namespace corvane
