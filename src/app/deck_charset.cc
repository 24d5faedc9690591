// SPDX-License-Identifier: MIT
#include "app/deck_charset.h"

#include <array>

#include "deck/deck_commands.h"

namespace corvane {
namespace {

/// Every character that some deck key types in some mode, taken from the virtual deck's own
/// table, so that the check does not lean on the program's table.
std::array<bool, 256> CharsOfDeckKeys() {
  std::array<bool, 256> typed{};
  for (int command = 0; command < 128; ++command) {
    for (deck::EntryMode mode :
         {deck::EntryMode::kUpper, deck::EntryMode::kLower, deck::EntryMode::kNumber}) {
      if (std::optional<char> ch = deck::CharOfKey(static_cast<uint8_t>(command), mode)) {
        typed[static_cast<uint8_t>(*ch)] = true;
      }
    }
  }
  return typed;
}

bool TypedByDeckKey(uint8_t c) {
  static const std::array<bool, 256> typed = CharsOfDeckKeys();
  return typed[c];
}

/// Whether the method types `c` as itself on `deck`.
bool Typed(uint8_t c, bool keyboard_codes, const DeckProfile& deck) {
  if (keyboard_codes) return deck.KeyboardCharacters[c];
  return deck.CharacterKeyCharacters[c] && TypedByDeckKey(c);
}

}  // namespace

char CharOnDeck(uint8_t c, bool keyboard_codes, const DeckProfile& deck) {
  if (Typed(c, keyboard_codes, deck)) return static_cast<char>(c);
  for (const auto& [from, to] : deck.Substitutes) {
    if (from == c && Typed(to, keyboard_codes, deck)) return static_cast<char>(to);
  }
  const char fallback = keyboard_codes ? ' ' : '?';
  return Typed(static_cast<uint8_t>(fallback), keyboard_codes, deck) || keyboard_codes ? fallback
                                                                                       : ' ';
}

std::string TitleOnDeck(std::string_view title, bool keyboard_codes, const DeckProfile& deck) {
  std::string stored;
  for (char c : title) stored += CharOnDeck(static_cast<uint8_t>(c), keyboard_codes, deck);
  if (stored.size() > deck.TitleLength) stored.resize(deck.TitleLength);
  return stored;
}

}  // namespace corvane
