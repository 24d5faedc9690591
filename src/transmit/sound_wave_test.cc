// SPDX-License-Identifier: MIT
#include "transmit/sound_wave.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

namespace corvane {
namespace {

// Checks SoundWave's frame arithmetic and samples against hand-worked values and the plain sine
// formula. The first test covers rounding between time and frames, the second the samples of one
// mark, the third a whole code built from such marks, and the last the limit on the carrier. The
// third trusts FrameAt and Mark, so when several fail, start with the first two.
TEST(SoundWaveTest, EdgesFallOnTheNearestFrameOfTheirExactTime) {
  struct Case {
    uint32_t rate;
    int64_t ns;
    int64_t frame;
  } const cases[] = {
      {96000, 0, 0},
      {96000, 600'000, 58},                     // 57.6
      {96000, 26'403'000, 2535},                // 2534.69
      {44100, 1'000'000, 44},                   // 44.1
      {44100, 3'600'000'000'000, 158'760'000},  // an hour, no drift
      {192000, 2'604, 0},                       // 0.49996
      {192000, 2'605, 1},                       // 0.50016
  };
  for (const Case& c : cases) {
    const SoundWave wave(c.rate, 40000);
    EXPECT_EQ(wave.FrameAt(c.ns), c.frame) << c.rate << " " << c.ns;
    // TimeOf is off by at most half a nanosecond, while half a frame lasts about 2604 ns even at
    // 192000, so the way back must reach the same frame.
    EXPECT_EQ(wave.FrameAt(wave.TimeOf(c.frame)), c.frame);
  }
}

TEST(SoundWaveTest, AMarkIsTheHalfCarrierSineFromPhaseZeroWithItsInverseOnTheRight) {
  for (const uint32_t rate : {44100u, 96000u, 192000u}) {
    SCOPED_TRACE(rate);
    const SoundWave wave(rate, 40000);
    std::vector<int16_t> samples(2 * 480);
    wave.Mark(samples.data(), 480);
    for (size_t n = 0; n < 480; ++n) {
      const double expected = SoundWave::kPeak * std::sin(2 * std::numbers::pi * 20000 * n / rate);
      // Rounding alone accounts for 0.5; the rest leaves room for the phase being multiplied in
      // another order here than in Mark.
      ASSERT_NEAR(samples[2 * n], expected, 0.501) << n;  // rounded to the nearest step
      ASSERT_EQ(samples[2 * n + 1], -samples[2 * n]) << n;
    }
    EXPECT_EQ(samples[0], 0);
  }
}

TEST(SoundWaveTest, ACodeIsMarksAtItsPulsesAndSilenceBetweenThemUpToItsLastPulse) {
  // 96 kHz: 96 frames per millisecond. A code that starts 1.0052 ms into the stream (frame
  // 96.5 rounds to 97): pulse 1000 µs, space 500 µs, pulse 250 µs.
  const SoundWave wave(96000, 40000);
  const std::vector<uint32_t> durations = {1000, 500, 250};
  // 96.50016 frames at 96 kHz, just above the half. The later edges fall at 192.50016, 240.50016
  // and 264.50016, so each of them rounds up too.
  const int64_t start_ns = 1'005'210;
  const std::vector<int16_t> code = wave.Pulses(start_ns, durations);
  const int64_t first = wave.FrameAt(start_ns);
  ASSERT_EQ(first, 97);
  // Frames from the stream's start: 97 to 193 a mark, to 241 silence, to 265 a mark.
  const struct {
    int64_t begin, end;
    bool mark;
  } pieces[] = {{97, 193, true}, {193, 241, false}, {241, 265, true}};
  ASSERT_EQ(code.size(), size_t{2 * (265 - 97)});
  // Room for the longest piece, 96 frames of two samples.
  std::vector<int16_t> mark(2 * 96);
  for (const auto& piece : pieces) {
    const auto length = static_cast<size_t>(piece.end - piece.begin);
    // Rendered from frame 0 for each piece, so the second mark matches only if its sine starts
    // again at phase 0.
    wave.Mark(mark.data(), length);
    for (size_t i = 0; i < 2 * length; ++i) {
      const int16_t sample = code[static_cast<size_t>(2 * (piece.begin - first)) + i];
      ASSERT_EQ(sample, piece.mark ? mark[i] : 0) << "frame " << piece.begin + int64_t(i / 2);
    }
  }
}

TEST(SoundWaveTest, ACarrierFitsWhenItsHalfStaysBelowHalfTheRate) {
  EXPECT_TRUE(SoundWave::CarrierFits(96000, 40000));
  EXPECT_TRUE(SoundWave::CarrierFits(44100, 40000));
  // At a carrier equal to the rate the phase advances by π a frame, so every sample would fall on
  // a zero of the sine: the limit itself must be refused.
  EXPECT_FALSE(SoundWave::CarrierFits(40000, 40000));
  EXPECT_FALSE(SoundWave::CarrierFits(32000, 40000));
  EXPECT_FALSE(SoundWave::CarrierFits(96000, 0));
}

}  // namespace
}  // namespace corvane
