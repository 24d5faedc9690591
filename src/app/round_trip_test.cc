// SPDX-License-Identifier: MIT
// Round trips through the whole program and the virtual deck: every character either title entry
// can type, and every track number the deck's keys can select, end up on the deck as written. The
// deck knows its keys only by command number, so a fault in the program's tables, builder or
// player and one in the deck's model both show here.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "testing/sim_disc.h"

namespace corvane {
namespace {

using test::SimulateDisc;

/// Every character of the deck character table, and every byte a keyboard code types. Title
/// lines are trimmed, so the space stands inside.
std::string DeckTableCharacters() {
  return "1234567890ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz/?!()-.'";
}

std::string KeyboardCodeCharacters() {
  std::string text = "x ";
  for (int c = 0x21; c <= 0x7A; ++c) {
    if (c < 0x5B || c > 0x5E) text += static_cast<char>(c);
  }
  return text;
}

TEST(RoundTripTest, EveryTypableCharacterReachesTheDeck) {
  struct Case {
    const char* keyb;
    std::string title;
  } const cases[] = {
      {"0", DeckTableCharacters()},
      {"1", KeyboardCodeCharacters()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("UseKeybRemoteCodes=") + c.keyb);
    // A leading ';' would make the line a comment, and "n)" a track prefix: the title goes behind
    // an explicit prefix of its own.
    const SimRun run = SimulateDisc("Disc\r\n9) " + c.title + "\r\n",
                                    std::string("UseKeybRemoteCodes=") + c.keyb + "\r\n");
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.disc_title, "Disc");
    EXPECT_EQ(run.track_titles, (std::map<int, std::string>{{9, c.title}}));
    EXPECT_TRUE(run.deck_warnings.empty());
  }
}

TEST(RoundTripTest, EveryKindOfTrackNumberSelectsItsTrack) {
  // Direct keys 1 to 25, the tens key once (26 to 99) and twice (100 to 255), zero digits.
  std::string titles;
  std::map<int, std::string> expected;
  for (int track : {1, 10, 11, 25, 26, 30, 50, 99, 100, 105, 205, 250, 255}) {
    std::string title = "T";
    title += std::to_string(track);
    titles += std::to_string(track);
    titles += ") " + title + "\r\n";
    expected[track] = title;
  }
  const SimRun run = SimulateDisc(titles, "");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.disc_title, std::nullopt);
  EXPECT_EQ(run.track_titles, expected);
  EXPECT_TRUE(run.deck_warnings.empty());
}

}  // namespace
}  // namespace corvane
