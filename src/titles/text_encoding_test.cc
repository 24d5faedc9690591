// SPDX-License-Identifier: MIT
#include "titles/text_encoding.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/titles_sources.h"

namespace corvane::titles {
namespace {

TEST(TextEncodingTest, LegacyCodePagesAreFoundOrTakenAsGiven) {
  struct Case {
    std::string bytes;
    std::string given;
    std::string text;
    std::string charset;
  };
  const Case cases[] = {
      {"TITLE \"Mot\xF6rhead \xC4rger \xFC\x62\x65r M\xFCnchen\"\nTITLE \"Caf\xE9 na\xEFve\"\n", "",
       "TITLE \"Motörhead Ärger über München\"\nTITLE \"Café naïve\"\n", "ISO-8859-1"},
      {"TITLE \"P\xF8\xEDli\xB9 \xBElu\xBBou\xE8k\xFD k\xF9\xF2\"\nTITLE \"\xDAp\xECl "
       "\xEF\xE1\x62\x65lsk\xE9 \xF3\x64y\"\n",
       "", "TITLE \"Příliš žluťoučký kůň\"\nTITLE \"Úpěl ďábelské ódy\"\n", "ISO-8859-2"},
      {"\x8A\x9A", "windows-1250", "Šš", "windows-1250"},
      {"\xEF\xBB\xBF\xC5\xA1", "", "š", "UTF-8"},
      {"plain", "", "plain", "UTF-8"},
  };
  for (const Case& one : cases) {
    SCOPED_TRACE(one.text);
    const DecodedText decoded = DecodeText(one.bytes, "f", one.given);
    EXPECT_EQ(decoded.text, one.text);
    EXPECT_EQ(decoded.charset, one.charset);
    EXPECT_EQ(decoded.detected, one.given.empty() && one.charset != "UTF-8");
  }
}

TEST(TextEncodingTest, UnknownCharsetIsNamed) {
  EXPECT_EQ(test::ErrorOf([] { DecodeText("x", "a.csv", "no-such-set"); }),
            "a.csv: cannot read the text as no-such-set: U_FILE_ACCESS_ERROR");
}

}  // namespace
}  // namespace corvane::titles
