// SPDX-License-Identifier: MIT
#include "entry/deck_char_table.h"

#include "remote/key_codes.h"

namespace corvane {
namespace {

/// The letter keys 'A' to 'Z'. 'F' to 'Z' are the direct track keys 1 to 21.
constexpr std::string_view kFirstLetterKeys[] = {
    "101110011110", "011110011110", "111110011110", "110110011110", "010110011110",
};
constexpr int kFirstLetterKeyCount = 5;

constexpr std::string_view LetterKey(int index) {
  return index < kFirstLetterKeyCount ? kFirstLetterKeys[index]
                                      : TrackKeyCode(index - kFirstLetterKeyCount + 1);
}

/// The digit keys '1' to '9' and '0' are the keys of 'F' to 'O'.
constexpr int kDigitKeyOffset = 5;

struct SymbolKey {
  char ch;
  std::string_view code;
};
constexpr SymbolKey kSymbolKeys[] = {
    {'/', TensCode},         {'?', "011001011110"},    {'!', "111001011110"},
    {'(', "110011011110"},   {')', "001011011110"},    {'-', TrackKeyCode(22)},
    {'.', TrackKeyCode(24)}, {'\'', TrackKeyCode(25)}, {' ', TrackKeyCode(23)},
};

constexpr std::string_view kDigits = "1234567890";
constexpr int kLetterCount = 26;

}  // namespace

DeckCharTable::DeckCharTable() {
  for (int i = 0; i < static_cast<int>(kDigits.size()); ++i) {
    Add(kDigits[static_cast<size_t>(i)], ModeNumber, LetterKey(kDigitKeyOffset + i));
  }
  for (int i = 0; i < kLetterCount; ++i) Add(static_cast<char>('A' + i), ModeUpper, LetterKey(i));
  for (int i = 0; i < kLetterCount; ++i) Add(static_cast<char>('a' + i), ModeLower, LetterKey(i));
  for (const SymbolKey& s : kSymbolKeys) Add(s.ch, ModeSymbol, s.code);
}

void DeckCharTable::Add(char ch, CharMode mode, std::string_view code) {
  Entries[static_cast<size_t>(Count)] = {ch, mode, CodeText(code)};
  ++Count;
}

const DeckCharEntry* DeckCharTable::Find(char ch) const {
  for (int k = 1; k <= Count && k <= kCapacity; ++k) {
    const DeckCharEntry& entry = Entries[static_cast<size_t>(k - 1)];
    if (entry.Ch == ch) return &entry;
  }
  return nullptr;
}

CharMode DeckCharTable::ModeOf(char ch) const {
  const DeckCharEntry* entry = Find(ch);
  return entry ? entry->Mode : ModeNone;
}

CodeText DeckCharTable::CodeOf(char ch) const {
  const DeckCharEntry* entry = Find(ch);
  return entry ? entry->Code : CodeText();
}

const DeckCharTable DeckChars;

}  // namespace corvane
