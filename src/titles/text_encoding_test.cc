// SPDX-License-Identifier: MIT
#include "titles/text_encoding.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "testing/titles_sources.h"
#include "titles/code_page_guess.h"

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
      // Windows-1250 reads it as letters too ("naďve"); the detector knows it for German.
      {"TITLE \"Mot\xF6rhead \xC4rger \xFC\x62\x65r M\xFCnchen\"\nTITLE \"Caf\xE9 na\xEFve\"\n", "",
       "TITLE \"Motörhead Ärger über München\"\nTITLE \"Café naïve\"\n", "windows-1252"},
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

// A regression: ICU's detector judges short texts poorly: "Ďábel" in Windows-1250 was read as
// ISO-8859-1 ("Ïábel"), "Łódź" as EUC-JP, "VÝŠKA" (well-formed UTF-8) as UTF-8, and for
// "Žluťoučký kůň" it knew no code page at all.
TEST(TextEncodingTest, ShortLegacyTextsAreReadInTheLocalesCodePageOrWindows125x) {
  struct Case {
    std::string bytes;
    std::string locale_code_page;
    std::string text;
    std::string charset;
  };
  const Case cases[] = {
      {"\xCF\xE1"
       "bel",
       "", "Ďábel", "windows-1250"},
      {"\xA3\xF3"
       "d\x9F",
       "", "Łódź", "windows-1250"},
      {"V\xDD\x8A"
       "KA",
       "", "VÝŠKA", "windows-1250"},
      {"\x8Elu\x9Dou\xE8k\xFD k\xF9\xF2", "", "Žluťoučký kůň", "windows-1250"},
      {"Caf\xE9 na\xEFve", "windows-1252", "Café naïve", "windows-1252"},
      {"\xCF\xE1"
       "bel",
       "windows-1252", "Ïábel", "windows-1252"},  // the locale's first
      {"\xCC\xEE\xF1\xEA\xE2\xE0", "windows-1251", "Москва", "windows-1251"},
      {"\xA3\xF3"
       "d\x9F",
       "windows-1252", "Łódź", "windows-1250"},  // £ is no letter
      // Well-formed UTF-8 of letters stays UTF-8, a decomposed accent included.
      {"P\xC3\xADse\xC5\x88", "", "Píseň", "UTF-8"},
      {"Pi\xCC\x81sen", "windows-1250", "Pi\xCC\x81sen", "UTF-8"},
  };
  for (const Case& one : cases) {
    SCOPED_TRACE(one.text);
    const DecodedText decoded = DecodeText(one.bytes, "f", "", one.locale_code_page);
    EXPECT_EQ(decoded.text, one.text);
    EXPECT_EQ(decoded.charset, one.charset);
  }
}

TEST(TextEncodingTest, LocaleNamesItsLanguagesLegacyCodePage) {
  const std::pair<const char*, const char*> cases[] = {
      {"cs_CZ.UTF-8", "windows-1250"},
      {"sk_SK", "windows-1250"},
      {"de_DE.UTF-8", "windows-1252"},
      {"en_US.utf8", "windows-1252"},
      {"ru_RU.UTF-8", "windows-1251"},
      {"sr_RS@latin", "windows-1250"},
      {"zh_TW.UTF-8", "Big5"},
      {"ja_JP.UTF-8", "Shift_JIS"},
      {"C.UTF-8", ""},
      {"POSIX", ""},
      {"", ""},
      {"xx_YY", ""},
  };
  for (const auto& [locale, code_page] : cases)
    EXPECT_EQ(LocaleCodePage(locale), code_page) << locale;
}

// `--charset bogus` said U_FILE_ACCESS_ERROR.
TEST(TextEncodingTest, UnknownCharsetIsNamed) {
  EXPECT_EQ(test::ErrorOf([] { DecodeText("x", "a.csv", "no-such-set"); }),
            "a.csv: cannot read the text as no-such-set: unknown character set");
}

// `--charset ISO-8859-1` on a big file failed with U_ILLEGAL_ARGUMENT_ERROR: the whole text was
// converted at once into a buffer three times its size, whose length overflowed 32 bits.
TEST(TextEncodingTest, LongTextIsConvertedWholeInBlocks) {
  std::string latin1, utf8;
  for (int i = 0; i < 100000; ++i) {
    latin1 += "Caf\xE9 ";
    utf8 += "Café ";
  }
  EXPECT_EQ(DecodeText(latin1, "f", "ISO-8859-1").text, utf8);
  EXPECT_EQ(DecodeText("\xEF\xBB\xBF" + utf8, "f", "UTF-8").text, utf8);
}

}  // namespace
}  // namespace corvane::titles
