// SPDX-License-Identifier: MIT
#include "titles/disc_fit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvane::titles {
namespace {

TEST(DiscFitTest, ShortenDropsBracketsThenWordsThenCharacters) {
  struct Case {
    std::string title;
    size_t bytes;
    bool cut_words;
    std::string shortened;
  };
  const Case cases[] = {
      {"Song (Remastered 2011) [Live]", 30, true, "Song (Remastered 2011) [Live]"},
      {"Song (Remastered 2011) [Live]", 24, true, "Song (Remastered 2011)"},
      {"Song (Remastered 2011) [Live]", 20, true, "Song"},
      {"Song - Part Two (Live)", 12, true, "Song - Part"},
      {"Song - Part Two (Live)", 6, true, "Song"},
      {"Song - Part Two (Live)", 12, false, "Song - Part Two (Live)"},
      {"Příliš", 3, true, "Př"},
      {"Supercalifragilistic", 5, true, "Super"},
  };
  for (const Case& one : cases) {
    SCOPED_TRACE(one.title + " in " + std::to_string(one.bytes));
    EXPECT_EQ(Shorten(
                  one.title, [&](const std::string& text) { return text.size() <= one.bytes; },
                  one.cut_words),
              one.shortened);
  }
}

TEST(DiscFitTest, LongestTitlesGiveWayFirstAndBracketsBeforeWords) {
  const DeckText deck;
  // 245 one-cell titles, one of 37 characters with a bracket (6 cells) and a longer one of 44
  // without (7 cells): 258 cells. The bracket goes first (2 cells), then a word of the longest.
  std::vector<DiscTitle> titles(245, DiscTitle{1, "Short", ""});
  titles.push_back({246, "Medium title of the disc (Remastered)", "row 246"});
  titles.push_back({247, "A very long title with many words in it here", "row 247"});
  std::vector<FitChange> changes;
  ASSERT_TRUE(FitDisc(titles, deck, changes));
  EXPECT_LE(DiscCells(titles, deck), kDiscCells);
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[0].after, "Medium title of the disc");
  EXPECT_EQ(changes[1].after, "A very long title with many words in it");
  EXPECT_EQ(DiscCells(titles, deck), kDiscCells);
}

TEST(DiscFitTest, MoreTitlesThanCellsCannotFit) {
  const DeckText deck;
  std::vector<DiscTitle> titles(256, DiscTitle{1, "x", ""});
  std::vector<FitChange> changes;
  EXPECT_FALSE(FitDisc(titles, deck, changes));
}

}  // namespace
}  // namespace corvane::titles
