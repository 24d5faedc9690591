// SPDX-License-Identifier: MIT
#include "app/report_warnings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/sim_disc.h"

namespace corvane {
namespace {

using Texts = std::vector<std::string>;
using test::SimulateDisc;

TEST(ReportWarningsTest, CharactersTheDeckLacksAreNamedWithTheirReplacement) {
  struct Case {
    const char* ini;
    const char* titles;
    Texts warnings;
  };
  const Case cases[] = {
      {"UseKeybRemoteCodes=1",
       "[Best] of_\r\n",
       {"the disc: the deck gets '[', ']' as a space in \"[Best] of_\""}},
      {"UseKeybRemoteCodes=0",
       "Hits, Vol. 2\r\n1) A_B\r\n",
       {"the disc: the deck gets ',' as '?' in \"Hits, Vol. 2\"",
        "track 1: the deck gets '_' as '?' in \"A_B\""}},
      // A Win1250 character without a plain form keeps its byte.
      {"UseKeybRemoteCodes=1",
       "5 \x80\r\n",
       {"the disc: the deck gets 0x80 (EURO SIGN) as a space in \"5 \\x80\""}},
      {"UseKeybRemoteCodes=0", "Rock 'n' Roll (live) - 2/3?!\r\n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.titles);
    EXPECT_EQ(ReportWarnings(SimulateDisc(c.titles, c.ini)), c.warnings);
  }
}

TEST(ReportWarningsTest, TheDecksProfileSaysWhatATitleBecomesWhatIsCutAndWhatDoesNotFit) {
  SimRun run;
  run.deck.Substitutes = {{'[', '('}};
  run.deck.TitleLength = 5;
  run.deck.DiscLength = 12;
  run.typed_titles = {{0, "[Disc]"}, {1, "Short"}, {2, "Longer one"}};
  run.disc_title = "(Disc";
  run.track_titles = {{1, "Short"}, {2, "Longe"}};
  EXPECT_EQ(ReportWarnings(run),
            (Texts{"the disc: the deck gets ']' as a space and '[' as '(' in \"[Disc]\"",
                   "the disc: the deck keeps 5 of its 6 characters: \"(Disc\"",
                   "track 2: the deck keeps 5 of its 10 characters: \"Longe\"",
                   "the titles take 15 characters, the deck keeps 12 for a disc: no room for "
                   "track 2"}));
}

TEST(ReportWarningsTest, ADeckWithoutKeyboardCodesGetsWhatItsCharacterKeysType) {
  SimRun run;
  run.deck.KeyboardCodes = false;
  run.deck.CharacterKeyCharacters.reset('/');
  run.typed_titles = {{0, "A/B_"}};
  run.disc_title = "A?B?";
  EXPECT_EQ(ReportWarnings(run), (Texts{"the disc: the deck gets '/', '_' as '?' in \"A/B_\""}));
}

// A regression: an empty titles file went to the deck with no word (corvane-sim "{}", corvane
// "done: 0 titles sent").
TEST(ReportWarningsTest, RunThatSendsNoTitleIsWarnedOf) {
  for (const char* titles : {"", "; only a comment\r\n\r\n"}) {
    EXPECT_EQ(ReportWarnings(SimulateDisc(titles, "")),
              Texts{"no title is sent: the titles file holds none, so the deck gets only its stop "
                    "codes"})
        << titles;
  }
  EXPECT_EQ(ReportWarnings(SimulateDisc("Disc\r\n", "")), Texts{});
}

TEST(ReportWarningsTest, NoCommandDelayMergesEqualCodesIntoOnePress) {
  const SimRun run = SimulateDisc("AA\r\nAB\r\n", "CommandDelay=0\r\n");
  EXPECT_EQ(run.disc_title, "A");
  EXPECT_EQ(run.track_titles.at(1), "AB");
  EXPECT_EQ(ReportWarnings(run),
            (Texts{"the disc: the deck stores \"A\", not \"AA\"",
                   "535.036 ms: 2 equal codes of keyboard 'A' merged into one press: a "
                   "CommandDelay of 0 ms leaves no pause between them"}));
}

TEST(ReportWarningsTest, DecksOwnWarningsFollowWithTheirTimes) {
  const SimRun run = SimulateDisc("2) One\r\n2) Two\r\n", "");
  ASSERT_EQ(run.deck_warnings.size(), 1u);
  EXPECT_EQ(ReportWarnings(run),
            (Texts{"3882.697 ms: track 2 titled twice: \"One\", then \"Two\""}));
}

TEST(ReportWarningsTest, LongRunKeepsTheFirstHundredWarningsOfTheDeckAndCountsTheRest) {
  std::string titles;
  for (int k = 0; k < 103; ++k) titles += "2) T" + std::to_string(k) + "\r\n";
  const SimRun run = SimulateDisc(titles, "");  // 102 retitles of track 2
  EXPECT_EQ(run.deck_warnings.size(), 100u);
  const Texts warnings = ReportWarnings(run);
  ASSERT_EQ(warnings.size(), 101u);
  EXPECT_TRUE(warnings[99].ends_with("track 2 titled twice: \"T99\", then \"T100\""))
      << warnings[99];
  EXPECT_EQ(warnings[100], "and 2 more of these");
}

TEST(ReportWarningsTest, TitlesBeyondTheDiscsCellsAreWarned) {
  SimRun run;
  run.disc_title = std::string(7, 'D');  // one cell
  for (int track = 1; track <= 127; ++track) run.track_titles[track] = std::string(8, 'T');
  run.track_titles[128] = "";                // none
  EXPECT_TRUE(ReportWarnings(run).empty());  // 1 + 127 * 2 = 255 cells: full, not beyond

  run.track_titles[128] = std::string(1, 'x');
  EXPECT_EQ(ReportWarnings(run),
            (Texts{"the titles take 256 title cells, the disc has 255: a real disc has no room "
                   "for them all"}));
}

TEST(ReportWarningsTest, PortLptWhereAPcHasNoPortOfItsOwnIsWarned) {
  for (const char* ini : {"PortLPT=$378", "PortLPT=$278", "PortLPT=956"}) {
    EXPECT_TRUE(ReportWarnings(SimulateDisc("Disc\r\n", ini)).empty()) << ini;
  }
  const SimRun run = SimulateDisc("Disc\r\n", "PortLPT=$2F8\r\n");
  EXPECT_EQ(run.disc_title, "Disc");
  EXPECT_EQ(ReportWarnings(run),
            (Texts{"PortLPT is $2F8, where a PC has no parallel port of its own ($378, $278, "
                   "$3BC): the virtual deck takes the codes there, a real deck gets them only if "
                   "a parallel port (a PCI card's) has that address"}));
}

TEST(ReportWarningsTest, TitleTheDeckNeverStoredIsWarned) {
  SimRun run;
  run.typed_titles = {{0, "Disc"}, {4, "Four"}};
  run.disc_title = "Disc";
  EXPECT_EQ(ReportWarnings(run), (Texts{"track 4: the deck stores no title, not \"Four\""}));
}

}  // namespace
}  // namespace corvane
