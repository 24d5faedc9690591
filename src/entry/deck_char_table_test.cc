// SPDX-License-Identifier: MIT
#include "entry/deck_char_table.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace corvane {
namespace {

/// One deck key and what it types in each mode ('\0': nothing in that mode).
struct KeyRow {
  std::string_view code;
  char upper, lower, number, symbol;
};

// The deck's keys and what each types in each mode, written out apart from the program's table,
// so that a slip in either shows.
constexpr KeyRow kKeys[] = {
    {"101110011110", 'A', 'a', 0, 0},   {"011110011110", 'B', 'b', 0, 0},
    {"111110011110", 'C', 'c', 0, 0},   {"110110011110", 'D', 'd', 0, 0},
    {"010110011110", 'E', 'e', 0, 0},   {"000000011110", 'F', 'f', '1', 0},
    {"100000011110", 'G', 'g', '2', 0}, {"010000011110", 'H', 'h', '3', 0},
    {"110000011110", 'I', 'i', '4', 0}, {"001000011110", 'J', 'j', '5', 0},
    {"101000011110", 'K', 'k', '6', 0}, {"011000011110", 'L', 'l', '7', 0},
    {"111000011110", 'M', 'm', '8', 0}, {"000100011110", 'N', 'n', '9', 0},
    {"100100011110", 'O', 'o', '0', 0}, {"000000111110", 'P', 'p', 0, 0},
    {"100000111110", 'Q', 'q', 0, 0},   {"010000111110", 'R', 'r', 0, 0},
    {"110000111110", 'S', 's', 0, 0},   {"001000111110", 'T', 't', 0, 0},
    {"101000111110", 'U', 'u', 0, 0},   {"011000111110", 'V', 'v', 0, 0},
    {"111000111110", 'W', 'w', 0, 0},   {"000100111110", 'X', 'x', 0, 0},
    {"100100111110", 'Y', 'y', 0, 0},   {"010100111110", 'Z', 'z', 0, 0},
    {"010100011110", 0, 0, 0, '/'},     {"011001011110", 0, 0, 0, '?'},
    {"111001011110", 0, 0, 0, '!'},     {"110011011110", 0, 0, 0, '('},
    {"001011011110", 0, 0, 0, ')'},     {"110100111110", 0, 0, 0, '-'},
    {"101100111110", 0, 0, 0, '.'},     {"011100111110", 0, 0, 0, '\''},
    {"001100111110", 0, 0, 0, ' '},
};

/// The printable characters that no deck key types.
constexpr std::string_view kAbsentPrintable = "\"#$%&*+,:;<=>@[\\]^_`{|}~";

void ExpectTyped(const DeckCharTable& table, char ch, CharMode mode, std::string_view code) {
  if (ch == 0) return;
  EXPECT_EQ(table.ModeOf(ch), mode) << "'" << ch << "'";
  EXPECT_EQ(table.CodeOf(ch).view(), code) << "'" << ch << "'";
}

TEST(DeckCharTableTest, EveryKeyTypesItsCharactersInTheirModes) {
  for (const KeyRow& row : kKeys) {
    ExpectTyped(DeckChars, row.upper, ModeUpper, row.code);
    ExpectTyped(DeckChars, row.lower, ModeLower, row.code);
    ExpectTyped(DeckChars, row.number, ModeNumber, row.code);
    ExpectTyped(DeckChars, row.symbol, ModeSymbol, row.code);
  }
}

TEST(DeckCharTableTest, HoldsThe71CharactersInEntryOrder) {
  const std::string order =
      "1234567890ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz/?!()-.' ";
  ASSERT_EQ(DeckChars.Count, 71);
  std::string held;
  for (int k = 1; k <= DeckChars.Count; ++k) held += DeckChars.Entries[k - 1].Ch;
  EXPECT_EQ(held, order);
}

TEST(DeckCharTableTest, CharactersNoKeyTypesGiveModeNoneAndTheEmptyCode) {
  std::string absent(kAbsentPrintable);
  for (int b = 0x00; b < 0x20; ++b) absent += static_cast<char>(b);
  for (int b = 0x7F; b <= 0xFF; ++b) absent += static_cast<char>(b);
  for (char ch : absent) {
    EXPECT_EQ(DeckChars.ModeOf(ch), ModeNone) << "byte " << int(static_cast<unsigned char>(ch));
    EXPECT_TRUE(DeckChars.CodeOf(ch).empty()) << "byte " << int(static_cast<unsigned char>(ch));
  }
  // Together with the 71 characters of the keys, that is every printable character.
  EXPECT_EQ(kAbsentPrintable.size() + 71, size_t{0x7F - 0x20});
}

TEST(DeckCharTableTest, LookupsReadOnlyEntriesInUseAndTheFirstMatchWins) {
  DeckCharTable table;
  table.Entries[71] = {',', ModeSymbol, CodeText("1")};
  EXPECT_EQ(table.ModeOf(','), ModeNone);
  EXPECT_TRUE(table.CodeOf(',').empty());

  table.Entries[0] = {'A', ModeSymbol, CodeText("0")};
  EXPECT_EQ(table.ModeOf('A'), ModeSymbol);
  EXPECT_EQ(table.CodeOf('A').view(), "0");

  table.Count = 0;
  EXPECT_EQ(table.ModeOf('A'), ModeNone);
  EXPECT_TRUE(table.CodeOf('A').empty());
}

}  // namespace
}  // namespace corvane
