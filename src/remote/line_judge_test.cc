// SPDX-License-Identifier: MIT
#include "remote/line_judge.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/sim/simulation.h"
#include "remote/frame_builder.h"
#include "remote/key_codes.h"
#include "testing/samples.h"

namespace corvane {
namespace {

using test::kSamplePeriod;
using Verdict = CodeJudgement::Verdict;
constexpr auto C = FrameVerdict::kClean;
constexpr auto D = FrameVerdict::kDoubtful;
constexpr auto U = FrameVerdict::kUnreadable;

/// The machine stops for `length` when sample `sample` is due: that sample goes out when the
/// stall ends, the ticks between merge into its one.
struct Stall {
  int sample;
  MachineTime length;
};

/// The level changes of `bits` played whole, one sample per tick, as a tick thread plays them
/// through the stalls.
std::vector<PlayedChange> Play(std::string_view bits, const std::vector<Stall>& stalls) {
  const SampleSequence sequence = BuildSampleSequence(bits);
  std::vector<PlayedChange> changes;
  MachineTime t = 0;
  uint8_t level = SpaceSample;
  for (uint16_t i = 0; i < sequence.count; ++i) {
    t = (t / kSamplePeriod + 1) * kSamplePeriod;
    for (const Stall& stall : stalls) {
      if (stall.sample == i) t += stall.length;
    }
    if (sequence.data()[i] != level) changes.push_back({t, i, i});
    level = sequence.data()[i];
  }
  return changes;
}

/// StopCode's frames are 78 samples each.
constexpr int Sample(int frame, int sample) {
  return 78 * frame + sample;
}
constexpr MachineTime kUnit = kSamplePeriod;
constexpr int kHeaderSample = 1;   // inside the start mark
constexpr int kHeaderEnd = 4;      // the sample that ends the start mark
constexpr int kFirstBitSpace = 6;  // the sample that ends the first bit's mark (a zero)
constexpr int kSecondBitMark = 7;  // the sample that ends the first bit's space

struct Case {
  const char* name;
  std::vector<Stall> stalls;
  Verdict verdict;
  std::vector<FrameVerdict> frames;
  bool may_miss = false;
  bool may_repeat = false;
  bool other_code = false;
};

TEST(LineJudge, JudgesEachFrameAsReceiversOfEveryToleranceRead) {
  const MachineTime k3_2ms = Ms(16) / 5;
  const Case cases[] = {
      {"no stall", {}, Verdict::kRead, {C, C, C}},
      {"in the first header", {{Sample(0, kHeaderSample), k3_2ms}}, Verdict::kRead, {U, C, C}},
      {"in the last header", {{Sample(2, kHeaderSample), k3_2ms}}, Verdict::kRead, {C, C, U}},
      {"in the middle header: two presses",
       {{Sample(1, kHeaderSample), k3_2ms}},
       Verdict::kDoubtful,
       {C, U, C},
       false,
       true},
      {"a zero mark one unit long: another code",
       {{Sample(0, kFirstBitSpace), kUnit}},
       Verdict::kDoubtful,
       {D, C, C},
       false,
       false,
       true},
      {"in a space", {{Sample(0, kSecondBitMark), Ms(3)}}, Verdict::kRead, {U, C, C}},
      {"in the gap, long enough to part the presses",
       {{Sample(0, 50), Ms(10)}},
       Verdict::kDoubtful,
       {C, C, C},
       false,
       true},
      {"in the gap, within the repeat tolerance",
       {{Sample(0, 50), Ms(4)}},
       Verdict::kRead,
       {C, C, C}},
      {"after the last frame", {{Sample(2, 60), Ms(10)}}, Verdict::kRead, {C, C, C}},
      {"several in a row in one frame",
       {{Sample(0, 2), Ms(2)}, {Sample(0, 12), Ms(2)}, {Sample(0, 20), Ms(2)}},
       Verdict::kRead,
       {U, C, C}},
      {"one in each frame: lost",
       {{Sample(0, kHeaderSample), k3_2ms},
        {Sample(1, kHeaderSample), k3_2ms},
        {Sample(2, kHeaderSample), k3_2ms}},
       Verdict::kLost,
       {U, U, U}},
      // One unit longer: outside half a unit, inside a quarter of four units.
      {"every start mark a unit long: the kernel-style receiver reads nothing",
       {{Sample(0, kHeaderSample), kUnit},
        {Sample(1, kHeaderSample), kUnit},
        {Sample(2, kHeaderSample), kUnit}},
       Verdict::kDoubtful,
       {D, D, D},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CodeJudgement judgement = JudgeCode(StopCode, Play(StopCode, c.stalls));
    EXPECT_EQ(judgement.verdict, c.verdict);
    EXPECT_EQ(judgement.frames, c.frames);
    EXPECT_EQ(judgement.may_miss, c.may_miss);
    EXPECT_EQ(judgement.may_repeat, c.may_repeat);
    EXPECT_EQ(!judgement.other_codes.empty(), c.other_code);
  }
}

TEST(LineJudge, NamesTheCodeAZeroMarkTooLongTurnsInto) {
  const CodeJudgement judgement =
      JudgeCode(StopCode, Play(StopCode, {{Sample(0, kFirstBitSpace), kUnit}}));
  EXPECT_EQ(judgement.other_codes, std::vector<std::string>{"100101011110"});
}

TEST(LineJudge, MeasuresTheStallFromTheLongestStretchedPiece) {
  const MachineTime k3_2ms = Ms(16) / 5;
  const CodeJudgement judgement = JudgeCode(
      StopCode, Play(StopCode, {{Sample(0, kHeaderEnd), Ms(1)}, {Sample(1, kHeaderEnd), k3_2ms}}));
  // The sample that ends the start mark went out when the stall ended: the mark grew by the
  // stall alone. (A stall inside a run of equal samples shows on the tick grid at its end.)
  EXPECT_EQ(judgement.worst_stretch, k3_2ms);
}

TEST(LineJudge, KeyboardCodesOfTwentyBitsAreRead) {
  const std::string code = "10000110" + std::string(KeybCodeSuffix);
  const CodeJudgement judgement = JudgeCode(code, Play(code, {}));
  EXPECT_EQ(judgement.verdict, Verdict::kRead);
  EXPECT_EQ(judgement.frames, (std::vector{C, C, C}));
}

TEST(LineJudge, ALineThatNeverChangedIsLost) {
  EXPECT_EQ(JudgeCode(StopCode, {}).verdict, Verdict::kLost);
}

}  // namespace
}  // namespace corvane
