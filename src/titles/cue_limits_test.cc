// SPDX-License-Identifier: MIT
#include "titles/cue_limits.h"

#include <gtest/gtest.h>

#include <string>

namespace corvane::titles {
namespace {

TEST(CueLimitsTest, OverlongWordsAreCutAtACharacterAndOutsideAnEscape) {
  const std::string a1022(1022, 'a');
  struct Case {
    std::string line;
    std::string cut;
  };
  const Case cases[] = {
      {"TITLE \"" + a1022 + "\"", "TITLE \"" + a1022 + "\""},
      {"TITLE \"" + a1022 + "zz\"", "TITLE \"" + a1022 + "\""},
      {"TITLE " + a1022 + "zz", "TITLE " + a1022},
      // 1021 bytes, then an escaped quote: the escape does not fit whole, and is left out.
      {"TITLE \"" + a1022.substr(1) + "\\\"x\"", "TITLE \"" + a1022.substr(1) + "\""},
      // 1021 bytes, then a letter of two bytes: it does not fit whole either.
      {"TITLE \"" + a1022.substr(1) + "\xC4\x8D\"", "TITLE \"" + a1022.substr(1) + "\""},
      {"PERFORMER \"A B\"  TITLE\t\"" + a1022 + "z\" REM",
       "PERFORMER \"A B\"  TITLE\t\"" + a1022 + "\" REM"},
  };
  for (const Case& one : cases) {
    SCOPED_TRACE(one.line.substr(0, 20));
    Notices notices;
    EXPECT_EQ(CueTextForLibcue(one.line, "a.cue", notices).text, one.cut + "\n");
    EXPECT_EQ(notices.size(), one.line == one.cut ? 0u : 1u);
  }
}

TEST(CueLimitsTest, EveryLineEndBecomesLf) {
  Notices notices;
  EXPECT_EQ(CueTextForLibcue("A\rB\r\nC\nD\r", "a.cue", notices).text, "A\nB\nC\nD\n");
}

}  // namespace
}  // namespace corvane::titles
