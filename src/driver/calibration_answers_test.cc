// SPDX-License-Identifier: MIT
#include "driver/calibration_answers.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

// Checks the title builders and answer readers as plain functions, with no deck or output
// involved. Each test pairs answers that must give an exact finding with answers that must be
// refused. This helper returns the reason of a refused reading and an empty string for an accepted
// one, so a refusal is tested as a non-empty text without fixing its wording.
template <typename T>
std::string Told(const Reading<T>& reading) {
  const AnswerProblem* problem = std::get_if<AnswerProblem>(&reading);
  return problem ? problem->why : "";
}

TEST(CalibrationAnswersTest, TheFramesTitleTellsTheWaysOfTypingAndTheFramesOrIsAskedAgain) {
  const struct {
    const char* answer;
    FramesFound found;  ///< frames 0: asked again
  } cases[] = {
      {"ABCDEVWXYZ", {true, true, 1}},
      {" cde xyz ", {true, true, 3}},
      {"DE", {true, false, 4}},
      {"Z", {false, true, 5}},
      {"", {}},         // nothing came
      {"CEXYZ", {}},    // a gap in the letters
      {"BCDEXYZ", {}},  // two frame counts on one deck
      {"CDE1", {}},     // never sent
      {"EDC", {}},      // not in the order sent
  };
  for (const auto& c : cases) {
    const Reading<FramesFound> read = ReadFrames(c.answer);
    // An accepted reading has at least 1 frame, so 0 is free to mark the cases that must be
    // refused.
    if (c.found.frames == 0) {
      EXPECT_NE(Told(read), "") << c.answer;
    } else {
      EXPECT_EQ(std::get<FramesFound>(read), c.found) << c.answer;
    }
  }
}

TEST(CalibrationAnswersTest, ThePauseTitleTellsHowManyPausesWorked) {
  EXPECT_EQ(PauseTitle(4, 2), "010200");
  EXPECT_EQ(std::get<int>(ReadPause("010203040", 5)), 4);
  EXPECT_EQ(std::get<int>(ReadPause("0 0 0", 3)), 0);
  EXPECT_EQ(std::get<int>(ReadPause("010203", 3)), 3);
  // With three tests the valid titles are 000, 0100, 01020 and 010203; each of these differs from
  // all four.
  for (const char* wrong : {"", "0103", "0102030", "01020304"}) {
    EXPECT_NE(Told(ReadPause(wrong, 3)), "") << wrong;
  }
}

TEST(CalibrationAnswersTest, TheLongTitlesLastLettersTellItsLength) {
  ASSERT_EQ(LongTitle().size(), 255u);
  EXPECT_EQ(std::get<int>(ReadLength(LongTitle())), 255);
  EXPECT_EQ(std::get<int>(ReadLength(LongTitle().substr(0, 100))), 100);
  EXPECT_EQ(std::get<int>(ReadLength("ggg")), 63);
  // Ten F and one G: the run before the last letter is ignored, and 6 * 10 + 1 = 61.
  EXPECT_EQ(std::get<int>(ReadLength("FFFFFFFFFFG")), 61);
  EXPECT_EQ(std::get<int>(ReadLength("A")), 1);
  // In order: nothing, no letters, more than five Z, eleven G, and a G that does not follow an F.
  for (const char* wrong : {"", "12", "ZZZZZZ", "GGGGGGGGGGG", "EG"}) {
    EXPECT_NE(Told(ReadLength(wrong)), "") << wrong;
  }
}

TEST(CalibrationAnswersTest, AMarkedGroupTellsWhatBecameOfEachCharacter) {
  EXPECT_EQ(MarkedGroup("[]~", "1234"), "1[2]3~4");
  using Made = std::vector<std::optional<char>>;
  EXPECT_EQ(std::get<Made>(ReadMarkedGroup("1[2]3~4", "[]~", "1234")), (Made{'[', ']', '~'}));
  EXPECT_EQ(std::get<Made>(ReadMarkedGroup("1(2 34", "[]~", "1234")),
            (Made{'(', ' ', std::nullopt}));
  // Besides the empty answer: marker 2 missing, the last marker missing, one character too many at
  // the end, and two characters between markers.
  for (const char* wrong : {"", "1[]3~4", "1[2]3~", "1[2]3~45", "1[[2]3~4"}) {
    EXPECT_NE(Told(ReadMarkedGroup(wrong, "[]~", "1234")), "") << wrong;
  }
  EXPECT_EQ(std::get<Made>(ReadPlainGroup("ABc", "abc")), (Made{'A', 'B', 'c'}));
  EXPECT_NE(Told(ReadPlainGroup("AB", "abc")), "");
}

TEST(CalibrationAnswersTest, AScratchTrackIsANumberFrom1To255) {
  EXPECT_EQ(std::get<int>(ReadTrack(" 12 ")), 12);
  // "0012" is refused for its length, though its value would be in range.
  for (const char* wrong : {"", "0", "256", "1a", "-3", "0012"}) {
    EXPECT_NE(Told(ReadTrack(wrong)), "") << wrong;
  }
}

}  // namespace
}  // namespace corvane
