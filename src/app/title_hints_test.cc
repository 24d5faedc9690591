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
            (Texts{"line 3 holds bytes that are not UTF-8: \\xE9 in \"Kaf\\xE9\"; the rest of "
                   "the file is UTF-8, so it was read as UTF-8 and these bytes reach the deck as "
                   "'?': save the file as UTF-8",
                   "track 2, line 3: 1 character has no plain form and reaches the deck as '?' "
                   "in \"Kaf\\xE9\": write it in plain letters"}));
  // A Win1250 line that is well-formed UTF-8 of characters no title holds (VÝŠKA), in a file
  // whose other lines are UTF-8, is the one line that is not.
  EXPECT_EQ(Hints("Disc\r\nP\xC3\xADse\xC5\x88\r\nV\xDD\x8A"
                  "KA\r\n")
                .front(),
            "line 3 holds bytes that are UTF-8 only as a character no title holds: "
            "\\xDD\\x8A in \"V\\xDD\\x8AKA\"; the rest of the file is UTF-8, so it was read "
            "as UTF-8 and these bytes reach the deck as '?': save the file as UTF-8");
  // A Windows-1250 file whose one line happens to be well-formed UTF-8 ("PĂŞUNE" is "PêUNE")
  // is Windows-1250 throughout: no word of UTF-8.
  EXPECT_EQ(Hints("Disc\r\nP\xC3\xAAUNE\r\n\x8Elu\x9Dou\xE8k\xFD k\xF9\xF2\r\n"), Texts{});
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
  // So in a file of another code page, whose lines reach the program as UTF-8: the euro sign of
  // Windows-1251 ("Цена 5 €").
  EXPECT_EQ(Hints("Disc\r\n\xD6\xE5\xED\xE0 5 \x88\r\n", "CSCodePage=Win1251\r\n"),
            (Texts{"track 1, line 2: 1 character has no plain form and reaches the deck as '?' "
                   "in \"\\xD0\\xA6\\xD0\\xB5\\xD0\\xBD\\xD0\\xB0 5 \\xE2\\x82\\xAC\": write it "
                   "in plain letters"}));
}

// A regression: a long title was cut without a word, and a UTF-8 line kept 255 bytes, not 255
// characters ("1) " and 200 'č' reached the deck as 126 characters).
TEST(TitleHintsTest, EveryCutTitleIsNamedWithWhatWasCut) {
  std::string c_caron, sharp_s;
  for (int i = 0; i < 327; ++i) c_caron += "\xC4\x8D";
  for (int i = 0; i < 200; ++i) sharp_s += "\xC3\x9F";
  const std::string x30(30, 'x');
  struct Case {
    const char* name;
    std::string titles;
    Texts hints;
    std::string track_1;
  };
  const Case cases[] = {
      {"200 letters of UTF-8 fit",
       "D\n1) " + c_caron.substr(0, 400) + "\n",
       {},
       std::string(200, 'c')},
      {"a UTF-8 line of 330 characters",
       "D\n1) " + c_caron + "\n",
       {"track 1, line 2: the line is 330 characters long and only its first 255 count: 75 "
        "characters of the title are cut, and the deck gets \"" +
        std::string(30, 'c') + "\"... (252 characters): shorten the title"},
       std::string(252, 'c')},
      {"a Win1250 line of 300 bytes",
       "D\r\n1) " + x30 + std::string(267, '\xE1') + "\r\n",
       {"track 1, line 2: the line is 300 characters long and only its first 255 count: 45 "
        "characters of the title are cut, and the deck gets \"" +
        x30 + "\"... (252 characters): shorten the title"},
       x30 + std::string(222, 'a')},
      {"plain letters beyond 255",
       "D\n1) " + sharp_s + "\n",
       {"track 1, line 2: the title is 400 characters long in plain letters and a title holds "
        "255: 145 characters are cut, and the deck gets \"" +
        std::string(30, 's') + "\"... (255 characters): shorten the title"},
       std::string(255, 's')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SimRun run = test::SimulateDisc(c.titles, "");
    EXPECT_EQ(TitleHints(run.titles_notes), c.hints);
    EXPECT_EQ(run.track_titles.at(1), c.track_1);
  }
}

TEST(TitleHintsTest, NumberPrefixesThatAreLikelyTheTitlesOwnText) {
  EXPECT_EQ(Hints("Disc\r\n1) One\r\n2.5 Miles Away\r\n9) Nine\r\n4. Four\r\n12)Intro\r\n"),
            (Texts{"line 3: \"2.5 Miles Away\" is read as track 2 titled \"5 Miles Away\"; if "
                   "the number is part of the title, number the line: \"2) 2.5 Miles Away\"",
                   "line 5: \"4. Four\" is read as track 4 titled \"Four\", after track 9; if "
                   "the number is part of the title, number the line: \"10) 4. Four\""}));
}

// A regression: a line that numbers its track with "n)" was told to number the line again,
// "3) 1) Caf\xE9".
TEST(TitleHintsTest, NumberLowerThanTheOneBeforeIsATrackNumberWhenWrittenSo) {
  EXPECT_EQ(Hints("Disc\r\n1) One\r\n2) Two\r\n1) Caf\xC3\xA9\r\n"),
            (Texts{"line 4: \"1) Caf\\xC3\\xA9\" is read as track 1 titled \"Cafe\", after "
                   "track 2; to go on from track 2, number the line \"3) Caf\\xC3\\xA9\""}));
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
