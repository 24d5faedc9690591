// SPDX-License-Identifier: MIT
// Whole runs on the virtual deck with the machine stalling where a test says: what the deck ends
// up with, and what the user is told.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/sim_run.h"
#include "entry/keyb_code_entry.h"
#include "remote/frame_builder.h"
#include "remote/key_codes.h"
#include "remote/remote_sender.h"
#include "testing/samples.h"
#include "testing/sim_disc.h"

namespace corvane {
namespace {

// "AB" as the disc title, by keyboard codes: play 1 the stop key, 2 the name-entry key, 3 'A',
// 4 'B', 5 the name-entry key, 6 the closing stop (while nothing is sent again).
constexpr const char* kTitles = "AB\n";
constexpr const char* kIni = "UseKeybRemoteCodes=1\n";
constexpr int kPlayOfStop = 1;
constexpr int kPlayOfOpening = 2;
constexpr int kPlayOfA = 3;
constexpr int kPlayOfB = 4;
constexpr int kPlayOfClosing = 5;

/// Samples in one frame of `code`.
int FrameSamples(std::string_view code) {
  return BuildSampleSequence(code).count / kFrameRepetitions;
}
int FrameSamples(char ch) {
  return FrameSamples(KeybCode(ch).view());
}

struct Stall {
  int play;
  int sample;  ///< the tick of the play, from 1
  MachineTime length;
};

/// The tick that ends the first frame's start mark.
constexpr int kFirstHeaderEnd = 5;
/// The ticks from one frame's start to the next when the player skips the first after its start
/// mark: the mark and the rest after a frame.
constexpr int kSkippedFrameTicks = 5 + 44;

/// Stalls that only the half-unit receiver gets through: the first frame's last mark (a zero)
/// 0.2 ms long, which it alone still reads, then the other two frames spoiled in their start
/// marks. The others miss the code; the player cannot tell.
std::vector<Stall> MissedByMost(int play, int frame_samples) {
  const int last_mark_end = frame_samples - 44 + 1;
  const int second_header_end = frame_samples + kFirstHeaderEnd;
  return {{play, last_mark_end, Ms(1) / 5},
          {play, second_header_end, Ms(3)},
          {play, second_header_end + kSkippedFrameTicks, Ms(3)}};
}

/// The same, but the last frame goes out whole: to the half-unit receiver a second press.
std::vector<Stall> TwiceToOne(int play, int frame_samples) {
  return {{play, frame_samples - 44 + 1, Ms(1) / 5},
          {play, frame_samples + kFirstHeaderEnd, Ms(3)}};
}

struct Outcome {
  SimRun run;
  std::string err;
};

Outcome RunStalled(const std::vector<Stall>& stalls, MachineTime stall_at = -1) {
  std::ostringstream err;
  SimRun run = RunOnVirtualDeck({"titles.txt"}, err, nullptr, [&](Simulation& sim) {
    test::TitlesAndSettings(kTitles, kIni)(sim);
    for (const Stall& s : stalls) sim.ScriptStallInPlay(s.play, s.sample, s.length);
    if (stall_at >= 0) sim.ScriptStall(stall_at, Ms(20));
  });
  return {std::move(run), err.str()};
}

struct Case {
  const char* name;
  std::vector<Stall> stalls;
  std::string disc;
  std::string err;
  bool listed = false;
};

TEST(StallRunTest, TheDeckEndsWithTheTitleOrTheUserIsToldWhichToCheck) {
  const std::string head = "corvane: the disc title \"AB\", ";
  const int a = FrameSamples('A');
  const int b = FrameSamples('B');
  const Case cases[] = {
      {"in the first header", {{kPlayOfA, kFirstHeaderEnd, Ms(3)}}, "AB", ""},
      {"in a space", {{kPlayOfA, 8, Ms(3)}}, "AB", ""},
      {"after the last frame", {{kPlayOfA, 3 * a - 10, Ms(30)}}, "AB", ""},
      {"several in a row in one frame",
       {{kPlayOfA, 2, Ms(1)}, {kPlayOfA, 12, Ms(2)}, {kPlayOfA, 20, Ms(3)}},
       "AB",
       ""},
      {"one in each frame: sent again",
       {{kPlayOfA, kFirstHeaderEnd, Ms(3)},
        {kPlayOfA, kFirstHeaderEnd + kSkippedFrameTicks, Ms(3)},
        {kPlayOfA, kFirstHeaderEnd + 2 * kSkippedFrameTicks, Ms(3)}},
       "AB",
       head + "character 'A' (code 3): damaged by a 3.0 ms stall, sent again\n"},
      {"in the middle frame: the code ends after its first", {{kPlayOfB, b + 5, Ms(3)}}, "AB", ""},
      // 'B' is 0x42, its first bit a zero: a mark one unit longer would make it 0x43.
      {"in a zero mark: that frame is skipped", {{kPlayOfB, 7, test::kSamplePeriod}}, "AB", ""},
      {"a stop key most may have missed goes once more",
       MissedByMost(kPlayOfStop, FrameSamples(StopCode)), "AB",
       head + "the stop key (code 1): damaged by a 3.0 ms stall; the deck may have missed it, so "
              "it goes once more\n"},
      {"an opening name-entry key most may have missed: the title goes again from its stop key",
       MissedByMost(kPlayOfOpening, FrameSamples(NameModeCode)), "AB",
       head + "the name-entry key (code 2): damaged by a 3.0 ms stall; the deck may have missed "
              "it, so the title's keys go again from the stop key\n"},
      {"a storing name-entry key most may have missed goes once more",
       MissedByMost(kPlayOfClosing, FrameSamples(NameModeCode)), "AB",
       head + "the name-entry key (code 5): damaged by a 3.0 ms stall; the deck may have missed "
              "it, so it goes once more\n"},
      {"a storing name-entry key taken twice is harmless",
       TwiceToOne(kPlayOfClosing, FrameSamples(NameModeCode)), "AB", ""},
      {"a character most may have missed: the title is named", MissedByMost(kPlayOfA, a), "B",
       head + "character 'A' (code 3): damaged by a 3.0 ms stall; the deck may have missed it\n",
       true},
      {"a character one receiver may take twice: the title is named", TwiceToOne(kPlayOfB, b), "AB",
       head + "character 'B' (code 4): damaged by a 3.0 ms stall; the deck may have typed 'B' "
              "twice\n",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome outcome = RunStalled(c.stalls);
    EXPECT_EQ(outcome.run.exit_code, 0);
    EXPECT_EQ(outcome.run.disc_title.value_or("(none)"), c.disc);
    EXPECT_EQ(outcome.err, c.err);
    const std::vector<TitleToCheck> listed = {{0, "AB"}};
    EXPECT_EQ(outcome.run.titles_to_check, c.listed ? listed : std::vector<TitleToCheck>{});
  }
}

TEST(StallRunTest, AStallDuringAWaitIsHarmless) {
  const Outcome outcome = RunStalled({}, Ms(10));  // in the command delay before the first code
  EXPECT_EQ(outcome.run.disc_title, "AB");
  EXPECT_EQ(outcome.err, "");
}

TEST(StallRunTest, ACodeLostEveryTimeItIsSentNamesItsTitle) {
  std::vector<Stall> stalls;
  for (int play = kPlayOfA; play <= kPlayOfA + RemoteSender::kMaxResends; ++play) {
    for (int f = 0; f < kFrameRepetitions; ++f) {
      stalls.push_back({play, kFirstHeaderEnd + f * kSkippedFrameTicks, Ms(3)});
    }
  }
  const Outcome outcome = RunStalled(stalls);
  EXPECT_EQ(outcome.run.disc_title, "B");
  const std::string head = "corvane: the disc title \"AB\", character 'A' (code 3): ";
  const std::string again = head + "damaged by a 3.0 ms stall, sent again\n";
  EXPECT_EQ(outcome.err, again + again + again + head +
                             "damaged by a 3.0 ms stall every time it was sent (4 times); the "
                             "deck got nothing\n");
  EXPECT_EQ(outcome.run.titles_to_check, (std::vector<TitleToCheck>{{0, "AB"}}));
}

TEST(StallRunTest, ANoticeWaitsForTheEndOfTheTitlesConsoleLine) {
  std::ostringstream err;
  std::string console_at_notice;
  // The notice goes to an error stream that looks at the console when it is written.
  struct Watching : std::stringbuf {
    Simulation** sim;
    std::string* seen;
    int sync() override {
      if (*sim) *seen = (*sim)->console();
      return 0;
    }
  };
  Simulation* sim_ptr = nullptr;
  Watching buf;
  buf.sim = &sim_ptr;
  buf.seen = &console_at_notice;
  std::ostream watched(&buf);
  RunOnVirtualDeck({"titles.txt"}, watched, nullptr, [&](Simulation& sim) {
    sim_ptr = &sim;
    test::TitlesAndSettings(kTitles, kIni)(sim);
    for (const Stall& s : TwiceToOne(kPlayOfB, FrameSamples('B'))) {
      sim.ScriptStallInPlay(s.play, s.sample, s.length);
    }
  });
  ASSERT_FALSE(console_at_notice.empty());
  EXPECT_EQ(console_at_notice.substr(console_at_notice.size() - 8), " MD) AB\n");
}

}  // namespace
}  // namespace corvane
