// SPDX-License-Identifier: MIT
#include "remote/frame_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "remote/key_codes.h"
#include "testing/samples.h"

namespace corvane {
namespace {

using test::RenderSamples;
using test::Samples;

std::string Repeated(const std::string& frame, int times) {
  std::string text = frame;
  for (int i = 1; i < times; ++i) text += " " + frame;
  return text;
}

TEST(FrameBuilderTest, SampleCountsAndFrameShape) {
  // The keyboard code of 'A' (0x41): eight character bits, least significant first, then the tail.
  const std::string keyboard_a = "10000010" + std::string(KeybCodeSuffix);
  struct Case {
    std::string code;
    uint16_t count;
  } const cases[] = {
      {"", 144},
      {"0", 150},
      {"1", 153},
      {std::string(StopCode), 234},
      {keyboard_a, 288},
      {std::string(255, '1'), 2439},
      {std::string(300, '1'), 2439},  // a short text: only the first 255 characters are sent
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const SampleSequence sequence = BuildSampleSequence(c.code);
    ASSERT_EQ(sequence.count, c.count);
    const std::string frame = RenderSamples(sequence.data(), sequence.count / 3);
    // Runs are maximal, so "00*44" at the end means exactly 44 spaces after the last mark;
    // the next repetition starts with its mark right after them.
    EXPECT_EQ(frame.rfind("FF*4 00", 0), 0u) << frame;
    EXPECT_TRUE(frame.ends_with(" 00*44")) << frame;
    EXPECT_EQ(RenderSamples(sequence), Repeated(frame, 3));
  }
}

TEST(FrameBuilderTest, StopCodeWholeSequence) {
  // 000101011110: start, then one-unit marks for zeros and two-unit marks for ones.
  const std::string frame =
      "FF*4 00 FF 00 FF 00 FF 00 FF*2 00 FF 00 FF*2 00 FF 00 FF*2 00 FF*2 00 FF*2 00 FF*2 00 "
      "FF 00*44";
  const SampleSequence sequence = BuildSampleSequence(StopCode);
  EXPECT_EQ(RenderSamples(sequence), Repeated(frame, 3));
}

TEST(FrameBuilderTest, EmptyCodeIsStartAndGapOnly) {
  EXPECT_EQ(RenderSamples(BuildSampleSequence("")), Repeated("FF*4 00*44", 3));
}

TEST(FrameBuilderTest, TheFrameGoesOutAsOftenAsAskedWithinOneToEight) {
  const std::string frame = RenderSamples(BuildSampleSequence(StopCode, 1));
  for (const auto& [asked, sent] : {std::pair{1, 1}, {2, 2}, {6, 6}, {8, 8}, {0, 1}, {9, 8}}) {
    SCOPED_TRACE(asked);
    EXPECT_EQ(RenderSamples(BuildSampleSequence(StopCode, asked)), Repeated(frame, sent));
  }
  EXPECT_EQ(BuildSampleSequence(std::string(255, '1'), 8).count, 6504);
}

TEST(FrameBuilderTest, AnyCharacterOtherThanZeroIsAOneBit) {
  EXPECT_EQ(Samples(BuildSampleSequence("1x0 ")), Samples(BuildSampleSequence("1101")));
}

}  // namespace
}  // namespace corvane
