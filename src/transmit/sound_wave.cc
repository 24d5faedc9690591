// SPDX-License-Identifier: MIT
#include "transmit/sound_wave.h"

#include <cmath>
#include <numbers>

namespace corvane {

// Turns a list of pulses and spaces into 16-bit stereo frames for a sound output, and turns down a
// carrier of 0. Pulses places every edge through FrameAt, by its time from the stream's start, and
// has Mark fill the frames between a pulse's two edges. A SoundWave does not change after its
// construction, so its calls may come in any order.
std::optional<std::string> SoundCarrierProblem(uint16_t carrier_hz) {
  if (carrier_hz != 0) return std::nullopt;
  return kNoSteadyLevel;
}

namespace {

constexpr int64_t kNsPerSecond = 1'000'000'000;

__extension__ typedef __int128 Wide;

/// a × b / c rounded to the nearest, for non-negative a, b and positive c.
int64_t ScaleRounded(int64_t a, int64_t b, int64_t c) {
  // Adding c to the doubled product adds a half before the division truncates: 600000 ns at 96000
  // is 57.6 frames and gives 58. In 64 bits the doubled product would overflow after some 6.7
  // hours at 192000.
  return static_cast<int64_t>((static_cast<Wide>(a) * b * 2 + c) / (2 * static_cast<Wide>(c)));
}

}  // namespace

SoundWave::SoundWave(uint32_t rate, uint32_t carrier_hz)
    : rate_(rate),
      carrier_hz_(carrier_hz),
      // Half the carrier: 2π × (carrier / 2) / rate.
      step_(std::numbers::pi * carrier_hz / rate) {}

int64_t SoundWave::FrameAt(int64_t ns) const {
  return ScaleRounded(ns, rate_, kNsPerSecond);
}

int64_t SoundWave::TimeOf(int64_t frame) const {
  return ScaleRounded(frame, kNsPerSecond, rate_);
}

void SoundWave::Mark(int16_t* out, size_t frames, int64_t first) const {
  for (size_t n = 0; n < frames; ++n) {
    // Taken from the frame's index, not from a running sum, so rounding errors do not add up and a
    // mark written in pieces joins without a step.
    const double phase = step_ * static_cast<double>(first + static_cast<int64_t>(n));
    const auto left = static_cast<int16_t>(std::lround(kPeak * std::sin(phase)));
    out[kChannels * n] = left;
    out[kChannels * n + 1] = static_cast<int16_t>(-left);
  }
}

std::vector<int16_t> SoundWave::Pulses(int64_t start_ns,
                                       std::span<const uint32_t> durations) const {
  const int64_t first = FrameAt(start_ns);
  int64_t offset_ns = 0;
  for (uint32_t duration : durations) offset_ns += int64_t{duration} * 1000;
  // The size is the difference of two rounded edges, just as the loop below computes them, so the
  // last mark ends exactly at the buffer's end.
  std::vector<int16_t> samples(
      static_cast<size_t>(kChannels * (FrameAt(start_ns + offset_ns) - first)));
  offset_ns = 0;
  for (size_t i = 0; i < durations.size(); ++i) {
    const int64_t begin = FrameAt(start_ns + offset_ns) - first;
    offset_ns += int64_t{durations[i]} * 1000;
    if (i % 2 != 0) continue;  // a space stays silent
    const int64_t end = FrameAt(start_ns + offset_ns) - first;
    Mark(&samples[static_cast<size_t>(kChannels * begin)], static_cast<size_t>(end - begin));
  }
  return samples;
}

}  // namespace corvane
