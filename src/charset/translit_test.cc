// SPDX-License-Identifier: MIT
#include "charset/translit.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "charset/code_page_chars.h"
#include "charset/utf8_translit.h"

namespace corvane {
namespace {

constexpr CodePageId kSources[] = {Latin2, Win1250, Kamenicky};
constexpr CodePageId kTargets[] = {Latin2, Win1250, Kamenicky, PlainLetters};

TranslitTable Build(CodePageId source, CodePageId target) {
  TranslitTable table;
  table.fill(0x55);  // every entry must be written
  BuildTranslitTable(table, source, target);
  return table;
}

int ChangedEntries(const TranslitTable& table) {
  int changed = 0;
  for (int n = 0; n < 256; ++n) changed += table[n] != n;
  return changed;
}

TEST(TranslitTableTest, NumberOfChangedEntries) {
  struct Case {
    CodePageId source, target;
    int changed;
  };
  const Case cases[] = {
      {Latin2, PlainLetters, 30}, {Win1250, PlainLetters, 30}, {Kamenicky, PlainLetters, 30},
      {Latin2, Kamenicky, 25},    {Kamenicky, Latin2, 24},     {Latin2, Latin2, 0},
      {Win1250, Win1250, 0},      {Kamenicky, Kamenicky, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.source) << " -> " << int(c.target));
    EXPECT_EQ(ChangedEntries(Build(c.source, c.target)), c.changed);
  }
}

TEST(TranslitTableTest, SingleEntries) {
  struct Case {
    CodePageId source, target;
    uint8_t from, to;
  };
  const Case cases[] = {
      {Win1250, PlainLetters, 0xE1, 'a'},    {Win1250, PlainLetters, 0xC1, 'A'},
      {Win1250, PlainLetters, 0x9A, 's'},    {Win1250, PlainLetters, 0x8A, 'S'},
      {Win1250, PlainLetters, 0xE9, 'e'},    {Win1250, PlainLetters, 0xEC, 'e'},
      {Win1250, PlainLetters, 0x8E, 'Z'},    {Win1250, PlainLetters, 0xE4, 0xE4},
      {Win1250, PlainLetters, 0x61, 0x61},   {Latin2, PlainLetters, 0x85, 'u'},
      {Latin2, PlainLetters, 0xDE, 'U'},     {Latin2, PlainLetters, 0xF5, 0xF5},
      {Kamenicky, PlainLetters, 0x80, 'C'},  {Kamenicky, PlainLetters, 0x82, 'e'},
      {Kamenicky, PlainLetters, 0xAD, 0xAD}, {Latin2, Kamenicky, 0xF5, 0xAD},
      {Latin2, Kamenicky, 0xD4, 0x83},       {Latin2, Kamenicky, 0xA0, 0xA0},
      {Kamenicky, Latin2, 0xAD, 0xAD},       {Kamenicky, Latin2, 0x83, 0xD4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.source) << " -> " << int(c.target) << " byte 0x"
                                    << std::hex << int(c.from));
    EXPECT_EQ(Build(c.source, c.target)[c.from], c.to);
  }
}

TEST(TranslitTableTest, AsciiStaysForEveryPair) {
  for (CodePageId source : kSources) {
    for (CodePageId target : kTargets) {
      const TranslitTable table = Build(source, target);
      for (int n = 0; n < 0x80; ++n) ASSERT_EQ(table[n], n) << int(source) << " -> " << int(target);
    }
  }
}

TEST(TranslitTableTest, EachCodePageHasThirtyDistinctHighLetters) {
  for (CodePageId id : kSources) {
    const CodePageLetters& letters = LettersOf(id);
    ASSERT_EQ(letters.lower.size(), 15u);
    ASSERT_EQ(letters.upper.size(), 15u);
    std::set<uint8_t> bytes;
    for (char c : std::string(letters.lower) + std::string(letters.upper)) {
      EXPECT_GE(static_cast<uint8_t>(c), 0x80);
      bytes.insert(static_cast<uint8_t>(c));
    }
    EXPECT_EQ(bytes.size(), 30u) << int(id);
  }
}

TEST(TranslitTableTest, TransliterateReplacesEveryByte) {
  TranslitTable table;
  BuildTranslitTable(table, Win1250, PlainLetters);
  std::string text = "1) P\xED\x73\x65\xF2 \x8Elut\xFD";
  Transliterate(table, text);
  EXPECT_EQ(text, "1) Pisen Zluty");
}

class PlainTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    translit_ = Utf8Translit::Create(error);
    ASSERT_NE(translit_, nullptr) << error;
  }

  PlainTextTable PlainText(CodePageId source) const {
    PlainTextTable plain;
    std::string error;
    EXPECT_TRUE(BuildPlainText(plain, source, *translit_, error)) << error;
    return plain;
  }

  std::string Plain(CodePageId source, std::string text) const {
    ToPlainText(PlainText(source), text);
    return text;
  }

  std::unique_ptr<Utf8Translit> translit_;
};

// The letters come from ICU's code pages and the Kamenicky bytes typed in; where they hold a
// Czech letter, the one transliteration must agree with the letter tables, or a letter would come
// out otherwise in a UTF-8 file than in a code page.
TEST_F(PlainTextTest, CodePageCharactersAgreeWithTheCzechLetters) {
  for (CodePageId id : kSources) {
    CodePageChars chars;
    std::string error;
    ASSERT_TRUE(CodePageCharacters(id, chars, error)) << error;
    const CodePageLetters& letters = LettersOf(id);
    const CodePageLetters& plain = LettersOf(PlainLetters);
    for (size_t i = 0; i < 15; ++i) {
      EXPECT_EQ(translit_->PlainForm(chars[static_cast<uint8_t>(letters.lower[i])]),
                std::string(1, plain.lower[i]))
          << int(id) << " letter " << i;
      EXPECT_EQ(translit_->PlainForm(chars[static_cast<uint8_t>(letters.upper[i])]),
                std::string(1, plain.upper[i]))
          << int(id) << " letter " << i;
    }
  }
}

TEST_F(PlainTextTest, ByteTableKeepsWhatHasNoPlainForm) {
  const PlainTextTable win1250 = PlainText(Win1250);
  for (int n = 0; n < 0x80; ++n) ASSERT_EQ(win1250.forms[n], std::string(1, char(n)));
  for (uint8_t kept : {0x80, 0xA7, 0x85}) {  // € § and the ellipsis
    EXPECT_EQ(win1250.forms[kept], std::string(1, char(kept)));
  }
  EXPECT_EQ(win1250.forms[0x81], "\x81");  // no character in Win1250
  EXPECT_EQ(win1250.ellipsis, 0x85);
  EXPECT_EQ(PlainText(Latin2).forms[0xF5], "\xF5");  // §
  EXPECT_EQ(PlainText(Kamenicky).ellipsis, -1);
}

// A regression: the code pages knew only the letters with a diacritic, so ß, a letter of every
// one of them, reached the deck as a space or a '?'.
TEST_F(PlainTextTest, EveryLetterBecomesWhatItIsInUtf8) {
  struct Case {
    CodePageId source;
    std::string text, plain;
  };
  const Case cases[] = {
      {Win1250,
       "Stra\xDF"
       "e Gr\xFC\xDF"
       "e",
       "Strasse Grusse"},
      {Latin2,
       "Stra\xE1"
       "e Gr\x81\xE1"
       "e",
       "Strasse Grusse"},
      {Kamenicky,
       "Stra\xE1"
       "e Gr\x81\xE1"
       "e",
       "Strasse Grusse"},
      {Win1250, "\xB3\xF3\xB9\xEA \xF5\xFB \xE3\xF0\xFE", "loae ou adt"},  // ł ó ą ę ő ű ă đ ţ
      {Win1250, "\xAB\xA9 \xAE\xBB \xB1\xD7", "<<(C) (R)>> +/-*"},
      {Latin2, "\x88\x8B\x8A\xD0\xFB", "loOdu"},     // ł ő Ő đ ű
      {Kamenicky, "\xE0\xE2\xE3\xE4\xE5", "aGpSs"},  // α Γ π Σ σ of code page 437
  };
  for (const Case& c : cases) EXPECT_EQ(Plain(c.source, c.text), c.plain) << c.plain;
}

TEST_F(PlainTextTest, EllipsisTakesThreeDotsWhileTheLineHasRoom) {
  const PlainTextTable win1250 = PlainText(Win1250);
  struct Case {
    std::string line, plain;
    size_t cut;
  };
  const Case cases[] = {
      {"Wait\x85", "Wait...", 0},
      {std::string(252, 'x') + "\x85", std::string(252, 'x') + "...", 0},
      {std::string(253, 'x') + "\x85", std::string(253, 'x') + ".", 0},
      {std::string(250, 'x') + "\x85\x85", std::string(250, 'x') + "....", 0},
      {std::string(255, 'x'), std::string(255, 'x'), 0},
      {std::string(254, 'x') + "\x85y", std::string(254, 'x') + ".", 1},
  };
  for (const Case& c : cases) {
    std::string line = c.line;
    size_t cut = 99;
    ToPlainText(win1250, line, &cut);
    EXPECT_EQ(line, c.plain) << c.line.size();
    EXPECT_EQ(cut, c.cut) << c.line.size();
  }
}

// ß is two letters, so a code page's title can grow beyond what a title holds.
TEST_F(PlainTextTest, PlainTextBeyond255CharactersIsCutAndCounted) {
  std::string line(200, '\xDF');
  size_t cut = 0;
  ToPlainText(PlainText(Win1250), line, &cut);
  EXPECT_EQ(line, std::string(255, 's'));
  EXPECT_EQ(cut, 145u);
}

}  // namespace
}  // namespace corvane
