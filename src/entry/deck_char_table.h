// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "entry/code_text.h"

namespace corvane {

/// The character mode in which the deck's name entry types a character.
enum CharMode : uint8_t {
  ModeNumber = 0,  ///< a digit, typed in the number mode
  ModeLower = 1,   ///< a lower-case letter, typed in the lower-case letter mode
  ModeUpper = 2,   ///< an upper-case letter, typed in the upper-case letter mode
  ModeSymbol = 3,  ///< punctuation or the space: either letter mode, never the number mode
  ModeNone = 4,    ///< not in the table; only a failed lookup gives it
};

/// One character that the deck's own keys type: the exact byte, its mode and the key's code.
struct DeckCharEntry {
  char Ch = 0;
  CharMode Mode = ModeNone;
  CodeText Code;
};

/// The characters that the deck types through its own keys. An upper-case letter and its
/// lower-case letter share a key, and the digits '1' to '9' and '0' share the keys of 'F' to 'O'.
/// Every character occurs once, so the order of the entries changes no lookup.
struct DeckCharTable {
  static constexpr int kCapacity = 255;

  /// Fills entries 1 to 71: the digits, 'A' to 'Z', 'a' to 'z', then / ? ! ( ) - . ' and space.
  DeckCharTable();

  /// The mode of the first entry holding `ch` (an exact byte, no case folding); ModeNone when no
  /// entry in use holds it.
  CharMode ModeOf(char ch) const;
  /// The code of the first entry holding `ch`; the empty text when no entry in use holds it.
  CodeText CodeOf(char ch) const;

  /// Entry k (1-based) is Entries[k - 1]. Only entries 1 to Count are in use; no lookup reads
  /// the others.
  std::array<DeckCharEntry, kCapacity> Entries{};
  int16_t Count = 0;

 private:
  void Add(char ch, CharMode mode, std::string_view code);
  const DeckCharEntry* Find(char ch) const;
};

/// The program's one deck character table, filled before main and only read afterwards.
extern const DeckCharTable DeckChars;

}  // namespace corvane
