// SPDX-License-Identifier: MIT
#include "remote/pulse_list.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "remote/key_codes.h"

namespace corvane {
namespace {

std::vector<uint8_t> Levels(const std::string& marks) {
  std::vector<uint8_t> samples;
  for (char c : marks) samples.push_back(c == '#' ? MarkSample : SpaceSample);
  return samples;
}

PulseList Convert(const std::string& marks) {
  const std::vector<uint8_t> samples = Levels(marks);
  return ToPulseList(samples.data(), static_cast<uint16_t>(samples.size()));
}

TEST(PulseListTest, SampleEdgesAreRoundedFromExactTimes) {
  // 600.076 µs per sample: the rounding error never adds up over a long sequence.
  EXPECT_EQ(SampleStartMicros(0), 0u);
  EXPECT_EQ(SampleStartMicros(1), 600u);
  EXPECT_EQ(SampleStartMicros(4), 2400u);
  EXPECT_EQ(SampleStartMicros(44), 26403u);      // 26403.35
  EXPECT_EQ(SampleStartMicros(2439), 1463586u);  // 1463585.6
}

TEST(PulseListTest, RunsBecomePulsesAndSpaces) {
  struct Case {
    std::string marks;  // '#' a mark sample, '.' a space sample
    std::vector<uint32_t> durations;
    uint32_t trailing_space;
  } const cases[] = {
      {"", {}, 0},
      {"...", {}, 0},
      {"#", {600}, 0},
      {"####.#.##.", {2400, 600, 600, 601, 1200}, 600},  // edges at 3600.46 and 4200.53 µs
      {"..#..", {600}, 1200},                            // leading spaces are not sent
      {"#.....#", {600, 3000, 601}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.marks);
    const PulseList list = Convert(c.marks);
    EXPECT_EQ(list.durations, c.durations);
    EXPECT_EQ(list.trailing_space, c.trailing_space);
  }
}

TEST(PulseListTest, EveryCodeKeepsItsFrameShapeAndLength) {
  const std::string keyboard_a = "10000010" + std::string(KeybCodeSuffix);
  for (const std::string& code : {std::string(StopCode), keyboard_a, std::string(255, '1')}) {
    SCOPED_TRACE(code);
    const SampleSequence sequence = BuildSampleSequence(code);
    const PulseList list = ToPulseList(sequence);
    // Per frame a start pulse, a pulse per bit and the spaces between; the gaps between frames
    // are spaces too, the last one trails.
    ASSERT_EQ(list.durations.size(), 3 * 2 * (code.size() + 1) - 1);
    EXPECT_EQ(list.durations.front(), 2400u);
    EXPECT_NEAR(list.durations[2 * (code.size() + 1) - 1], 26403, 1);  // between two frames
    EXPECT_NEAR(list.trailing_space, 26403, 1);
    const uint64_t sent =
        std::accumulate(list.durations.begin(), list.durations.end(), uint64_t{0});
    EXPECT_EQ(sent + list.trailing_space, SampleStartMicros(sequence.count));
  }
}

}  // namespace
}  // namespace corvane
