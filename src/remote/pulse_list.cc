// SPDX-License-Identifier: MIT
#include "remote/pulse_list.h"

#include "platform/machine_time.h"
#include "remote/code_player.h"

namespace corvane {

uint32_t SampleStartMicros(uint32_t index) {
  constexpr uint64_t kCyclesPerSample = CodePlayer::SampleDivisor;
  const uint64_t scaled = uint64_t{index} * kCyclesPerSample * 1'000'000;
  return static_cast<uint32_t>((2 * scaled + kTimerInputHz) / (2 * kTimerInputHz));
}

PulseList ToPulseList(const uint8_t* samples, uint16_t count) {
  PulseList list;
  uint32_t i = 0;
  while (i < count && samples[i] != MarkSample) ++i;
  uint32_t last_mark_end = i;
  while (i < count) {
    const bool mark = samples[i] == MarkSample;
    uint32_t end = i + 1;
    while (end < count && (samples[end] == MarkSample) == mark) ++end;
    if (mark) {
      if (i > last_mark_end)
        list.durations.push_back(SampleStartMicros(i) - SampleStartMicros(last_mark_end));
      list.durations.push_back(SampleStartMicros(end) - SampleStartMicros(i));
      last_mark_end = end;
    }
    i = end;
  }
  list.trailing_space = SampleStartMicros(count) - SampleStartMicros(last_mark_end);
  return list;
}

}  // namespace corvane
