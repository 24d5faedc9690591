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

TEST(PressGrouperTest, TheDeckModelMakesPressesOfTheFramesRead) {
  struct Sent {
    DeckKey key;
    int gap_hundredths;  ///< of a unit, after the last mark of the frame before
  };
  struct Case {
    const char* name;
    std::vector<Sent> frames;
    std::vector<int> presses;  ///< the frames of each press
  };
  const DeckKey other = DeckKey::Command(41);
  // A broken frame is one the receiver never passes on: its frame and gap add to the gap.
  const int broken = 4400 + 3000 + 4400;
  const Case cases[] = {
      {"one frame read makes a press", {{kStop, 0}}, {1}},
      {"a frame within 1.25 repeat gaps continues it", {{kStop, 0}, {kStop, 5500}}, {2}},
      {"a later one is a new press", {{kStop, 0}, {kStop, 5600}}, {1, 1}},
      {"a sooner one continues it too", {{kStop, 0}, {kStop, 3200}, {kStop, 100}}, {3}},
      {"another key is a new press", {{kStop, 0}, {other, 4400}, {kStop, 4400}}, {1, 1, 1}},
      {"a broken frame between two read ones leaves two presses",
       {{kStop, 0}, {kStop, broken}},
       {1, 1}},
      {"a broken last frame leaves one", {{kStop, 0}, {kStop, 4400}}, {2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Frames f;
    for (const Sent& s : c.frames) f.Send(s.key, s.gap_hundredths);
    EXPECT_EQ(f.frame_counts(), c.presses);
    EXPECT_TRUE(f.warnings.warnings().empty());
  }
}

TEST(PressGrouperTest, AnotherKeyStartsANewPress) {
  Frames f;
  f.Press(kStop, 0).Press(DeckKey::Command(41), 4400);
  EXPECT_EQ(f.frame_counts(), (std::vector{3, 3}));
}

TEST(PressGrouperTest, RejectedFramesBecomeWarnings) {
  Frames f;
  f.grouper.OnRejected(2 * kUnitsPerMillisecond, "ignored frame for address 7");
  EXPECT_EQ(f.warnings.texts(), std::vector<std::string>{"2.000 ms: ignored frame for address 7"});
}

}  // namespace
}  // namespace corvane::deck
