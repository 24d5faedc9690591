// SPDX-License-Identifier: MIT
#include "deck/press_grouper.h"

#include <gtest/gtest.h>

#include <vector>

#include "deck/sirc_timing.h"

namespace corvane::deck {
namespace {

struct PressLog final : PressSink {
  std::vector<KeyPress> presses;
  void OnPress(const KeyPress& press) override { presses.push_back(press); }
};

constexpr MachineTime kFrameMarks = 30 * kSircUnit;  // start of a frame to the end of its last mark
const DeckKey kStop = DeckKey::Command(40);

/// Frames of `keys`, each `gap_units` (in hundredths) after the previous frame's last mark.
struct Frames {
  PressLog log;
  DeckLog warnings;
  PressGrouper grouper{log, warnings};
  MachineTime next = 0;

  Frames& Send(DeckKey key, int gap_hundredths = 4400) {
    if (next > 0) next += gap_hundredths * kSircUnit / 100;
    grouper.OnFrame({key, next, next + kFrameMarks});
    next += kFrameMarks;
    return *this;
  }
  Frames& Press(DeckKey key, int gap_hundredths) {
    return Send(key, gap_hundredths).Send(key).Send(key);
  }
  std::vector<int> frame_counts() {
    grouper.Finish();
    std::vector<int> counts;
    for (const KeyPress& p : log.presses) counts.push_back(p.frames);
    return counts;
  }
};

TEST(PressGrouperTest, ThreeRepeatsAreOnePressFromFirstStartToLastEnd) {
  Frames f;
  f.Press(kStop, 0);
  EXPECT_EQ(f.frame_counts(), std::vector{3});
  const KeyPress expected{kStop, 3, 0, 3 * kFrameMarks + 2 * 44 * kSircUnit};
  EXPECT_EQ(f.log.presses, std::vector{expected});
  EXPECT_TRUE(f.warnings.warnings().empty());
}

TEST(PressGrouperTest, EqualCodesWithOnlyTheRepeatGapBetweenThemMergeIntoOnePress) {
  Frames f;
  f.Press(kStop, 0).Press(kStop, 4400);
  EXPECT_EQ(f.frame_counts(), std::vector{6});
}

TEST(PressGrouperTest, RepeatGapIsTakenWithinAQuarter) {
  struct Case {
    int gap_hundredths;
    std::vector<int> counts;
  };
  const Case cases[] = {
      {3300, {6}}, {5500, {6}}, {3200, {3, 3}}, {5600, {3, 3}}, {10800, {3, 3}},
  };
  for (const Case& c : cases) {
    Frames f;
    f.Press(kStop, 0).Press(kStop, c.gap_hundredths);
    EXPECT_EQ(f.frame_counts(), c.counts) << c.gap_hundredths;
  }
}

TEST(PressGrouperTest, AnotherKeyStartsANewPress) {
  Frames f;
  f.Press(kStop, 0).Press(DeckKey::Command(41), 4400);
  EXPECT_EQ(f.frame_counts(), (std::vector{3, 3}));
}

TEST(PressGrouperTest, PressOfFewerThanThreeFramesIsWarnedButPassedOn) {
  Frames f;
  f.Send(kStop).Send(kStop).Send(DeckKey::Keyboard('A'), 10000);
  EXPECT_EQ(f.frame_counts(), (std::vector{2, 1}));
  EXPECT_EQ(f.warnings.texts(), (std::vector<std::string>{
                                    "0.000 ms: press of command 40 with only 2 frame(s)",
                                    "122.415 ms: press of keyboard 'A' with only 1 frame(s)",
                                }));
}

TEST(PressGrouperTest, RejectedFramesBecomeWarnings) {
  Frames f;
  f.grouper.OnRejected(2 * kUnitsPerMillisecond, "ignored frame for address 7");
  EXPECT_EQ(f.warnings.texts(), std::vector<std::string>{"2.000 ms: ignored frame for address 7"});
}

}  // namespace
}  // namespace corvane::deck
