// SPDX-License-Identifier: MIT
#include "titles/text_encoding.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "charset/code_pages.h"
#include "charset/encoding_guess.h"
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
      // Windows-1250 reads it as letters too ("naďve"); the detector knows it for German.
      {"TITLE \"Mot\xF6rhead \xC4rger \xFC\x62\x65r M\xFCnchen\"\nTITLE \"Caf\xE9 na\xEFve\"\n", "",
       "TITLE \"Motörhead Ärger über München\"\nTITLE \"Café naïve\"\n", "Win1252"},
      {"TITLE \"P\xF8\xEDli\xB9 \xBElu\xBBou\xE8k\xFD k\xF9\xF2\"\nTITLE \"\xDAp\xECl "
       "\xEF\xE1\x62\x65lsk\xE9 \xF3\x64y\"\n",
       "", "TITLE \"Příliš žluťoučký kůň\"\nTITLE \"Úpěl ďábelské ódy\"\n", "ISO-8859-2"},
      {"\x8A\x9A", "windows-1250", "Šš", "Win1250"},
      {"\xEF\xBB\xBF\xC5\xA1", "", "š", "UTF8"},
      {"plain", "", "plain", "UTF8"},
      // The names CSCodePage takes: Kamenicky, and Latin2 as DOS code page 852.
      {"P\xA1se\xA4", "kamenicky", "Píseň", "Kamenicky"},
      {"P\xA1se\xE5", "Latin2", "Píseň", "Latin2"},
      // UTF-16 by its byte-order mark, whatever the locale: Notepad's "Unicode".
      {std::string("\xFF\xFE\x0D\x01\x65\x00\x0D\x00\x0A\x00", 10), "", "če\r\n", "UTF-16LE"},
      {std::string("\xFE\xFF\x01\x0D\x00\x65", 6), "", "če", "UTF-16BE"},
  };
  for (const Case& one : cases) {
    SCOPED_TRACE(one.text);
    const DecodedText decoded = DecodeText(one.bytes, "f", one.given);
    EXPECT_EQ(decoded.text, one.text);
    EXPECT_EQ(decoded.charset, one.charset);
    EXPECT_EQ(decoded.detected,
              one.given.empty() && one.charset != "UTF8" && one.charset.find("UTF-16") != 0);
  }
}

// A regression: ICU's detector judges short texts poorly: "Ďábel" in Windows-1250 was read as
// ISO-8859-1 ("Ïábel"), "Łódź" as EUC-JP, "VÝŠKA" (well-formed UTF-8) as UTF-8, and for
// "Žluťoučký kůň" it knew no code page at all.
TEST(TextEncodingTest, ShortLegacyTextsAreReadInTheLocalesCodePageOrWindows125x) {
  struct Case {
    std::string bytes;
    std::string locale;
    std::string text;
    std::string charset;
  };
  const Case cases[] = {
      {"\xCF\xE1"
       "bel",
       "C", "Ďábel", "Win1250"},
      {"\xA3\xF3"
       "d\x9F",
       "C", "Łódź", "Win1250"},
      {"V\xDD\x8A"
       "KA",
       "C", "VÝŠKA", "Win1250"},
      {"\x8Elu\x9Dou\xE8k\xFD k\xF9\xF2", "C", "Žluťoučký kůň", "Win1250"},
      {"Caf\xE9 na\xEFve", "en_US.UTF-8", "Café naïve", "Win1252"},
      // Ï and á are no one language's, Ď and á Czech: so also under a Western locale.
      {"\xCF\xE1"
       "bel",
       "en_US.UTF-8", "Ďábel", "Win1250"},
      {"\xCC\xEE\xF1\xEA\xE2\xE0", "ru_RU.UTF-8", "Москва", "Win1251"},
      {"\xA3\xF3"
       "d\x9F",
       "en_US.UTF-8", "Łódź", "Win1250"},  // £ is no letter
      // Well-formed UTF-8 of letters stays UTF-8, a decomposed accent included.
      {"P\xC3\xADse\xC5\x88", "C", "Píseň", "UTF8"},
      {"Pi\xCC\x81sen", "cs_CZ.UTF-8", "Pi\xCC\x81sen", "UTF8"},
  };
  for (const Case& one : cases) {
    SCOPED_TRACE(one.text);
    const DecodedText decoded = DecodeText(one.bytes, "f", "", one.locale);
    EXPECT_EQ(decoded.text, one.text);
    EXPECT_EQ(decoded.charset, one.charset);
  }
}

TEST(TextEncodingTest, LocaleNamesItsLanguagesLegacyCodePage) {
  const std::pair<const char*, const char*> cases[] = {
      {"cs_CZ.UTF-8", "Win1250"},
      {"sk_SK", "Win1250"},
      {"de_DE.UTF-8", "Win1252"},
      {"en_US.utf8", "Win1252"},
      {"ru_RU.UTF-8", "Win1251"},
      {"sr_RS@latin", "Win1250"},
      {"zh_TW.UTF-8", "Big5"},
      {"ja_JP.UTF-8", "Shift_JIS"},
      {"C.UTF-8", ""},
      {"POSIX", ""},
      {"", ""},
      {"xx_YY", ""},
  };
  for (const auto& [locale, code_page] : cases) {
    const std::vector<CodePageId> pages = LocaleCodePages(locale);
    EXPECT_EQ(pages.empty() ? "" : CodePageName(pages.front()), std::string(code_page)) << locale;
  }
}

// `--charset bogus` said U_FILE_ACCESS_ERROR.
TEST(TextEncodingTest, UnknownCharsetIsNamed) {
  EXPECT_EQ(test::ErrorOf([] { DecodeText("x", "a.csv", "no-such-set"); }),
            "a.csv: cannot read the text as no-such-set: unknown character set (" +
                CodePageNames() + ")");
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
