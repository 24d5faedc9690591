// SPDX-License-Identifier: MIT
#include "driver/calibration.h"

#include <gtest/gtest.h>

#include <deque>

#include "driver/calibration_answers.h"
#include "entry/keyb_code_entry.h"
#include "remote/key_codes.h"
#include "testing/recording_output.h"

namespace corvane {
namespace {

/// Answers from a script, one a question (nullopt: Esc), and notes what it was asked.
class ScriptedAnswerer final : public CalibrationAnswerer {
 public:
  ScriptedAnswerer(std::deque<std::optional<std::string>> answers, int stop_at_title)
      : answers_(std::move(answers)), stop_at_(stop_at_title) {}

  void Tell(const std::string&) override {}
  std::optional<std::string> Ask(const CalibrationQuestion& question,
                                 const std::string& again) override {
    const bool stopped = question.kind == CalibrationQuestion::Kind::kStopped;
    asked.push_back((stopped ? "stopped: " : "") + question.step +
                    (again.empty() ? "" : " again: " + again));
    if (question.kind == CalibrationQuestion::Kind::kStopped) return "";
    if (answers_.empty()) ADD_FAILURE() << "asked more than the script answers: " << question.step;
    std::optional<std::string> answer = answers_.empty() ? "" : answers_.front();
    if (!answers_.empty()) answers_.pop_front();
    return answer;
  }
  bool StopAsked() override { return ++polls_ == stop_at_; }
  void Found(const std::string& text) override { profile = text; }

  std::vector<std::string> asked;
  std::string profile;

 private:
  std::deque<std::optional<std::string>> answers_;
  int stop_at_;
  int polls_ = 0;
};

std::string Keyboard(char ch) {
  return std::string(CharBitsCode(static_cast<uint8_t>(ch)).view()) + std::string(KeybCodeSuffix);
}

TEST(CalibrationTest, WrongAnswersAreAskedAgainAndEscOrAStopSendsTheStepAgain) {
  Simulation sim;
  test::RecordingOutput out(sim, 0);
  std::deque<std::optional<std::string>> answers = {
      "0",
      "3",  // no track 0
      "AC",
      std::nullopt,
      "CDE",  // impossible, then Esc, then the display
      PauseTitle(9, 3),
      "JJJJJJJJJJ",  // the stop in the long title sends it again
      "1 2!3\"4#5$6%7&8'9",
      "1(2)3*4+5,6-7.8/9",
      "1:2;3<4=5>6?7@8",
      "1(23)4^5-6`7",
      "12345",  // [ as (, \ dropped, ] as ), _ as -, { | } ~ dropped
      "ABCDEFGHIJKLMNOPQRSTUVWXYZ",
  };
  // Each title polls once before each of its codes: the frames title twice (10 codes each), the
  // pause title (18), then the long title is stopped at its 6th code.
  ScriptedAnswerer answerer(answers, 20 + 18 + 6);
  const std::string profile = Calibrate(sim.dos(), out, answerer);
  EXPECT_EQ(answerer.asked,
            (std::vector<std::string>{
                "The scratch track",
                "The scratch track again: a track number from 1 to 255, e.g. 12",
                "Step 1 of 5: the frames a key needs",
                "Step 1 of 5: the frames a key needs again: a deck that takes a letter sent with "
                "fewer frames takes the letters after it too: the answer ends in E or Z, e.g. "
                "CDEXYZ",
                "Step 1 of 5: the frames a key needs",
                "Step 2 of 5: the pause between two keys",
                "stopped: Step 3 of 5: the longest title",
                "Step 3 of 5: the longest title",
                "Step 4 of 5: the characters (group 1 of 6)",
                "Step 4 of 5: the characters (group 2 of 6)",
                "Step 4 of 5: the characters (group 3 of 6)",
                "Step 4 of 5: the characters (group 4 of 6)",
                "Step 4 of 5: the characters (group 5 of 6)",
                "Step 4 of 5: the characters (group 6 of 6)",
            }));
  EXPECT_EQ(profile,
            "; The deck as corvane --calibrate found it. Its title memory (DiscLength) was not\n"
            "; measured: one scratch track cannot show it; set it from the deck's manual.\n"
            "Description=Calibrated: 3 frame(s) a press, 150 ms between keys, 100 characters a "
            "title\n"
            "KeyboardCodes=1\nCharacterKeys=0\nFramesPerPress=3\nPressPause=150\nTitleLength=100\n"
            "KeyboardCharacters=0x20-0x5A,0x5E,0x60\n"
            "Substitutes=0x5B:0x28,0x5D:0x29,0x5F:0x2D,0x61:0x41,0x62:0x42,0x63:0x43,0x64:0x44,"
            "0x65:0x45,0x66:0x46,0x67:0x47,0x68:0x48,0x69:0x49,0x6A:0x4A,0x6B:0x4B,0x6C:0x4C,"
            "0x6D:0x4D,0x6E:0x4E,0x6F:0x4F,0x70:0x50,0x71:0x51,0x72:0x52,0x73:0x53,0x74:0x54,"
            "0x75:0x55,0x76:0x56,0x77:0x57,0x78:0x58,0x79:0x59,0x7A:0x5A\n");
  // The first title: the stop, track 3 and the name key as any deck takes them, then A to E with
  // one to five frames.
  const std::vector<test::SentCode>& sent = out.sent();
  ASSERT_GT(sent.size(), 9u);
  EXPECT_EQ(sent[0].code, StopCode);
  EXPECT_EQ(sent[1].code, TrackKeyCode(3));
  EXPECT_EQ(sent[3].code, NameModeCode);
  for (int f = 1; f <= 5; ++f) {
    EXPECT_EQ(sent[3 + f].code, Keyboard("ABCDE"[f - 1]));
    EXPECT_EQ(sent[3 + f].frames, f);
  }
}

}  // namespace
}  // namespace corvane
