// SPDX-License-Identifier: MIT
#pragma once

#include "platform/machine_time.h"

namespace corvane::deck {

/// One SIRC unit as the deck measures it: 716 cycles of the timer's input clock, 600.08 µs.
inline constexpr MachineTime kSircUnit = 716 * kUnitsPerCycle;

/// The pieces of a frame, in units.
inline constexpr int kStartMarkUnits = 4;
inline constexpr int kZeroMarkUnits = 1;
inline constexpr int kOneMarkUnits = 2;
inline constexpr int kBitSpaceUnits = 1;
/// A space longer than this ends a frame: longer than any piece inside one, far short of the gap.
inline constexpr int kFrameEndUnits = 6;
/// Space from the end of a frame's last mark to the start of its next repetition.
inline constexpr int kRepeatGapUnits = 44;
/// A frame of the same key continues a press when it starts at most this many quarters of the
/// repeat gap (1.25 repeat gaps, 55 units) after the previous frame's last mark.
inline constexpr int kPressGapQuarters = 5;

/// A deck's receiver takes every duration within a quarter of its nominal length.
constexpr bool WithinTolerance(MachineTime length, int units) {
  const MachineTime nominal = units * kSircUnit;
  return 4 * length >= 3 * nominal && 4 * length <= 5 * nominal;
}

}  // namespace corvane::deck
