// SPDX-License-Identifier: MIT
#include "app/title_hints.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/report_warnings.h"
#include "testing/sim_disc.h"

namespace corvane {
namespace {

using Texts = std::vector<std::string>;

Texts Hints(const std::string& titles, const std::string& ini = "") {
  return TitleHints(test::SimulateDisc(titles, ini).titles_notes);
}

TEST(TitleHintsTest, LinesThatAreNotUtf8InAFileThatOtherwiseIs) {
  const std::string titles = "Disc\r\nP\xC3\xADse\xC5\x88\r\nKaf\xE9\r\n\xC5\xBDluty\r\n";
  EXPECT_EQ(Hints(titles),
            (Texts{"line 3 holds bytes that are not UTF-8: \\xE9 in \"Kaf\\xE9\"; so the whole "
                   "file was read in Win1250, though its other lines are UTF-8: save the file "
                   "as UTF-8"}));
  // A code page that was asked for is no mistake, nor is a file with no UTF-8 at all.
  EXPECT_EQ(Hints(titles, "CSCodePage=Win1250"), Texts{});
  EXPECT_EQ(Hints("Disc\r\nKaf\xE9\r\n"), Texts{});
}

TEST(TitleHintsTest, CharactersWithoutAPlainFormAreNamedWithTheirTitleAndLine) {
  EXPECT_EQ(Hints("Disc\r\n; prices\r\n5 \xE2\x82\xAC and 5 \xC2\xA3?\r\n"),
            (Texts{"track 1, line 3: 2 characters have no plain form and reach the deck as '?' "
                   "in \"5 \\xE2\\x82\\xAC and 5 \\xC2\\xA3?\": write them in plain letters"}));
  EXPECT_EQ(Hints("Disc\r\n5 \xE2\x82\xAC\r\n"),
            (Texts{"track 1, line 2: 1 character has no plain form and reaches the deck as '?' "
                   "in \"5 \\xE2\\x82\\xAC\": write it in plain letters"}));
}

TEST(TitleHintsTest, NumberPrefixesThatAreLikelyTheTitlesOwnText) {
  EXPECT_EQ(Hints("Disc\r\n1) One\r\n2.5 Miles Away\r\n9) Nine\r\n4) Four\r\n12)Intro\r\n"),
            (Texts{"line 3: \"2.5 Miles Away\" is read as track 2 titled \"5 Miles Away\"; if "
                   "the number is part of the title, number the line: \"2) 2.5 Miles Away\"",
                   "line 5: \"4) Four\" is read as track 4 titled \"Four\", after track 9; if "
                   "the number is part of the title, number the line: \"10) 4) Four\""}));
}

TEST(TitleHintsTest, LongRunKeepsTheFirstHundredHintsAndCountsTheRest) {
  std::string titles = "Disc\r\n";
  for (int k = 0; k < 102; ++k) titles += "1.5 Miles\r\n";
  const Texts hints = Hints(titles);
  ASSERT_EQ(hints.size(), 101u);
  EXPECT_EQ(hints[99].rfind("line 101: \"1.5 Miles\" is read as track 1", 0), 0u) << hints[99];
  EXPECT_EQ(hints[100], "and 2 more hints like these");
}

TEST(TitleHintsTest, HintsComeFirstInTheReport) {
  const Texts warnings = ReportWarnings(test::SimulateDisc("Disc\r\n3.5 x\r\n", ""));
  ASSERT_FALSE(warnings.empty());
  EXPECT_EQ(warnings.front().rfind("line 2: \"3.5 x\" is read as track 3", 0), 0u);
}

}  // namespace
}  // namespace corvane
