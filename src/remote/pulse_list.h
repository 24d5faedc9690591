// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <vector>

#include "remote/frame_builder.h"

namespace corvane {

/// One code as a kernel infrared transmitter takes it: alternating pulse and space durations in
/// microseconds, beginning and ending with a pulse (a LIRC write can end on nothing else), and the
/// space after the last pulse, which is not sent: the wait that follows the code keeps it.
struct PulseList {
  std::vector<uint32_t> durations;
  uint32_t trailing_space = 0;

  friend bool operator==(const PulseList&, const PulseList&) = default;
};

/// The microsecond at which sample `index` of a sequence begins, rounded to the nearest: samples
/// last one player tick (716 cycles of the 1,193,182 Hz timer clock, 600.08 µs). Every edge is
/// rounded from its exact time, so durations never drift from the parallel port's.
uint32_t SampleStartMicros(uint32_t index);

/// The pulse list of `count` samples: each run of MarkSample a pulse, each run of SpaceSample
/// between two marks a space, the spaces after the last mark its trailing space. Spaces before
/// the first mark are not sent. Pure; a sequence without a mark gives no durations.
PulseList ToPulseList(const uint8_t* samples, uint16_t count);

inline PulseList ToPulseList(const SampleSequence& sequence) {
  return ToPulseList(sequence.data(), sequence.count);
}

}  // namespace corvane
