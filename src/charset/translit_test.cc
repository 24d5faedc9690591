// SPDX-License-Identifier: MIT
#include "charset/translit.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "charset/code_page_chars.h"
#include "charset/punctuation.h"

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

PlainTextTable PlainText(CodePageId source) {
  PlainTextTable plain;
  std::string error;
  EXPECT_TRUE(BuildPlainText(plain, source, error)) << error;
  return plain;
}

// The letters come from ICU's code pages and the Kamenicky bytes typed in; where they hold a
// Czech letter both must agree with the letter tables, or a byte would change its meaning.
TEST(PlainTextTest, CodePageCharactersAgreeWithTheCzechLetters) {
  for (CodePageId id : kSources) {
    CodePageChars chars;
    std::string error;
    ASSERT_TRUE(CodePageCharacters(id, chars, error)) << error;
    const CodePageLetters& letters = LettersOf(id);
    const CodePageLetters& plain = LettersOf(PlainLetters);
    for (size_t i = 0; i < 15; ++i) {
      EXPECT_EQ(PlainLetter(chars[static_cast<uint8_t>(letters.lower[i])]), plain.lower[i])
          << int(id) << " letter " << i;
      EXPECT_EQ(PlainLetter(chars[static_cast<uint8_t>(letters.upper[i])]), plain.upper[i])
          << int(id) << " letter " << i;
    }
  }
}

TEST(PlainTextTest, OnlyLettersWithADiacriticHaveAPlainLetter) {
  const std::pair<UChar32, char> cases[] = {
      {0x00E4, 'a'}, {0x0141, 'L'}, {0x0111, 'd'}, {0x0151, 'o'}, {0x0155, 'r'},
      {0x00DF, 0},   {0x00E6, 0},   {0x00B5, 0},   {0x00A7, 0},   {'a', 0},
  };
  for (const auto& [c, plain] : cases) EXPECT_EQ(PlainLetter(c), plain) << std::hex << c;
}

TEST(PlainTextTest, ByteTableKeepsWhatIsNoLetterOrPunctuation) {
  const PlainTextTable win1250 = PlainText(Win1250);
  for (int n = 0; n < 0x80; ++n) ASSERT_EQ(win1250.table[n], n);
  for (uint8_t kept : {0x80, 0xA7, 0xDF}) EXPECT_EQ(win1250.table[kept], kept);  // € § ß
  EXPECT_EQ(win1250.ellipsis, 0x85);
  EXPECT_EQ(PlainText(Latin2).table[0xF5], 0xF5);     // §
  EXPECT_EQ(PlainText(Kamenicky).table[0xE1], 0xE1);  // ß
  EXPECT_EQ(PlainText(Kamenicky).ellipsis, -1);
}

TEST(PlainTextTest, EllipsisTakesThreeDotsWhileTheLineHasRoom) {
  const PlainTextTable win1250 = PlainText(Win1250);
  struct Case {
    std::string line, plain;
  };
  const Case cases[] = {
      {"Wait\x85", "Wait..."},
      {std::string(252, 'x') + "\x85", std::string(252, 'x') + "..."},
      {std::string(253, 'x') + "\x85", std::string(253, 'x') + "."},
      {std::string(250, 'x') + "\x85\x85", std::string(250, 'x') + "...."},
      {std::string(255, 'x'), std::string(255, 'x')},
  };
  for (const Case& c : cases) {
    std::string line = c.line;
    ToPlainText(win1250, line);
    EXPECT_EQ(line, c.plain) << c.line.size();
  }
}

}  // namespace
}  // namespace corvane
