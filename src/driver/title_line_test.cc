// SPDX-License-Identifier: MIT
#include "driver/title_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "driver/text_spaces.h"

namespace corvane {
namespace {

struct ParseCase {
  std::string line;                   // as it stands in the file
  std::optional<TitleLine> expected;  // nullopt: no title line
};

std::optional<TitleLine> CleanAndParse(const std::string& line) {
  TitleLine title{99, "untouched"};
  if (!ParseTitleLine(TrimSpaces(TabsToSpaces(line)), title)) {
    EXPECT_EQ(title.Track, 99);  // a line that is no title leaves the record alone
    EXPECT_EQ(title.Title, "untouched");
    return std::nullopt;
  }
  return title;
}

TEST(ParseTitleLineTest, CleanedLinesGiveTrackAndTitle) {
  const ParseCase cases[] = {
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"\t\t", std::nullopt},
      {";comment", std::nullopt},
      {"  ; x", std::nullopt},
      {"\t;x", std::nullopt},
      {"1) Intro", TitleLine{1, "Intro"}},
      {"1. Intro", TitleLine{1, "Intro"}},
      {"12)Intro", TitleLine{12, "Intro"}},
      {"1 ) Intro", TitleLine{1, "Intro"}},
      {"  12 .  Song  ", TitleLine{12, "Song"}},
      {"007) Bond", TitleLine{7, "Bond"}},
      {"255) Last", TitleLine{255, "Last"}},
      {"+5) x", TitleLine{5, "x"}},
      {"$A) x", TitleLine{10, "x"}},
      {"3)", TitleLine{3, ""}},
      {"3) ", TitleLine{3, ""}},
      {"1.", TitleLine{1, ""}},
      {"0) x", TitleLine{0, "0) x"}},
      {"256) x", TitleLine{0, "256) x"}},
      {"-1) x", TitleLine{0, "-1) x"}},
      {"1000) x", TitleLine{0, "1000) x"}},
      {"A) x", TitleLine{0, "A) x"}},
      {"1 2) x", TitleLine{0, "1 2) x"}},
      {"(1) x", TitleLine{0, "(1) x"}},
      {"1.2) x", TitleLine{0, "1.2) x"}},
      {"10.) x", TitleLine{0, "10.) x"}},
      {"12.5) x", TitleLine{12, "5) x"}},
      {"1.5 km", TitleLine{1, "5 km"}},
      {"1)) x", TitleLine{1, ") x"}},
      {"1)2)3)", TitleLine{1, "2)3)"}},
      {"1) ;x", TitleLine{1, ";x"}},
      {"Track 1.5", TitleLine{0, "Track 1.5"}},
      {"Mr. Blue", TitleLine{0, "Mr. Blue"}},
      {"12 Song", TitleLine{0, "12 Song"}},
      {"(live)", TitleLine{0, "(live)"}},
      {")x", TitleLine{0, ")x"}},
      {"a\tb", TitleLine{0, "a b"}},
      {"Hello; world", TitleLine{0, "Hello; world"}},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE("line \"" + c.line + "\"");
    const std::optional<TitleLine> got = CleanAndParse(c.line);
    ASSERT_EQ(got.has_value(), c.expected.has_value());
    if (!got) continue;
    EXPECT_EQ(got->Track, c.expected->Track);
    EXPECT_EQ(got->Title, c.expected->Title);
  }
}

// A UTF-8 letter before the delimiter is one character, as the same letter of a code page is one
// byte, so the line has the same prefix in either.
TEST(ParseTitleLineTest, Utf8DelimiterPositionCountsCharacters) {
  struct Case {
    std::string line;
    bool utf8;
    TitleLine expected;
  };
  const Case cases[] = {
      {"1.\xC3\xBC) x", true, {0, "1.\xC3\xBC) x"}},  // "1.ü) x": the ')' is the 4th character
      {"1.\xFC) x", false, {0, "1.\xFC) x"}},         // the same in Win1250
      {"1.\xC3\xBC) x", false, {1, "\xC3\xBC) x"}},   // its bytes put the ')' 5th
      {"\xC3\xBC.\xC3\xBC) x", true, {0, "\xC3\xBC.\xC3\xBC) x"}},
      {"12) \xC5\x88", true, {12, "\xC5\x88"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    TitleLine got;
    ASSERT_TRUE(ParseTitleLine(c.line, got, c.utf8));
    EXPECT_EQ(got.Track, c.expected.Track);
    EXPECT_EQ(got.Title, c.expected.Title);
  }
}

}  // namespace
}  // namespace corvane
