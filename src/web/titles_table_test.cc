// SPDX-License-Identifier: MIT
#include "web/titles_table.h"

#include <gtest/gtest.h>

#include "app/sim_run.h"
#include "web/deck_view.h"

namespace corvane::web {
namespace {

TEST(TitlesTableTest, ATitlesFileIsReadByTheProgramsRules) {
  // CRLF, LF and a lone CR are mixed on purpose: each must end exactly one line.
  const Disc disc = DiscOfTitlesText(
      "\xEF\xBB\xBF"
      "; a comment\r\n"
      "Greatest Hits\r\n"
      "1) Intro\n"
      "\tSecond\t Song \n"  // tabs to spaces, trimmed, the track after the one before
      "\n"
      "7. Bonus\r"
      "Last\x1A"
      "8) after the end of the file\n");
  // The tab and the space inside "Second  Song" stay two spaces, as only the ends are trimmed.
  // "Last" has no number and follows 7, so it is track 8; the line after 0x1A is never read.
  EXPECT_EQ(disc, (Disc{"Greatest Hits",
                        {{1, "Intro"}, {2, "Second  Song"}, {7, "Bonus"}, {8, "Last"}}}));
  // No disc title before the first number; past track 255 nothing.
  EXPECT_EQ(DiscOfTitlesText("255) End\nBeyond\n"), (Disc{"", {{255, "End"}}}));
}

TEST(TitlesTableTest, TheFileOfATableGivesTheDeckTheTable) {
  // Track 2 has no title, 12 stands before 3, and one title holds a tab.
  const Disc disc{"Hits 1990", {{1, "One"}, {2, ""}, {12, "Twelve"}, {3, "Back\tto 3"}}};
  const TitlesFile file = TitlesFileOf(disc);
  EXPECT_EQ(file.text, "\xEF\xBB\xBFHits 1990\n1) One\n12) Twelve\n3) Back to 3\n");
  // The entries are places in the table, not track numbers: row 1 is skipped for its empty title,
  // so 0 is followed by 2.
  EXPECT_EQ(file.line_rows, (std::vector<int>{-1, 0, 2, 3}));
  // The written file is run through the preview, to show that the deck would get these titles.
  const Preview preview = PreviewFiles({file, std::nullopt}, {});
  EXPECT_EQ(preview.run.disc_title, "Hits 1990");
  EXPECT_EQ(preview.run.track_titles,
            (std::map<int, std::string>{{1, "One"}, {3, "Back to 3"}, {12, "Twelve"}}));
  // Reading back keeps the file's order, 12 before 3, but not the row without a title.
  EXPECT_EQ(DiscOfTitlesText(file.text),
            (Disc{"Hits 1990", {{1, "One"}, {12, "Twelve"}, {3, "Back to 3"}}}));
}

TEST(TitlesTableTest, ATitlesFileInACodePageBecomesUtf8) {
  using Why = TitlesEncoding::Why;
  EXPECT_EQ(TitlesTextToUtf8("P\xEDse\xF2", {Win1250, Why::kSetting, true, std::nullopt}),
            "P\xC3\xADse\xC5\x88");
  // Other bytes than above for the same text, so the result shows that the given code page was
  // used.
  EXPECT_EQ(TitlesTextToUtf8("P\xA1se\xE5", {Latin2, Why::kFound, true, std::nullopt}),
            "P\xC3\xADse\xC5\x88");
  // The mark it was found by is no character of the text.
  EXPECT_EQ(TitlesTextToUtf8(std::string("\xFE\xFF\x00P\x01\x48", 6),
                             {Utf16Be, Why::kMark, true, std::nullopt}),
            "P\xC5\x88");
}

}  // namespace
}  // namespace corvane::web
