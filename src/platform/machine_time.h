// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

namespace corvane {

/// Time on the PC's buses, in units of 1/1000 of a cycle of the interval timer's 1,193,182 Hz
/// input clock. Both a timer cycle and a millisecond are whole numbers of units, so simulated
/// times are exact; an int64 spans about 245 years.
using MachineTime = int64_t;

inline constexpr int64_t kTimerInputHz = 1'193'182;
inline constexpr MachineTime kUnitsPerCycle = 1000;
inline constexpr MachineTime kUnitsPerSecond = kTimerInputHz * kUnitsPerCycle;
inline constexpr MachineTime kUnitsPerMillisecond = kUnitsPerSecond / 1000;

__extension__ typedef __int128 WideTime;  // products of times and rates do not fit 64 bits

/// Nanoseconds for a machine time, rounded down.
constexpr int64_t ToNanoseconds(MachineTime t) {
  return static_cast<int64_t>(static_cast<WideTime>(t) * 1'000'000'000 / kUnitsPerSecond);
}

/// Machine time for nanoseconds, rounded down.
constexpr MachineTime FromNanoseconds(int64_t ns) {
  return static_cast<MachineTime>(static_cast<WideTime>(ns) * kUnitsPerSecond / 1'000'000'000);
}

}  // namespace corvane
