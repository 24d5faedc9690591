// SPDX-License-Identifier: MIT
#include "app/deck_charset.h"

#include <array>

#include "deck/deck_commands.h"

namespace corvane {
namespace {

bool TypedByKeyboardCode(uint8_t c) {
  return (c >= 0x20 && c <= 0x5A) || (c >= 0x5F && c <= 0x7A);
}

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

}  // namespace

char CharOnDeck(uint8_t c, bool keyboard_codes) {
  if (keyboard_codes) return TypedByKeyboardCode(c) ? static_cast<char>(c) : ' ';
  return TypedByDeckKey(c) ? static_cast<char>(c) : '?';
}

std::string TitleOnDeck(std::string_view title, bool keyboard_codes) {
  std::string stored;
  for (char c : title) stored += CharOnDeck(static_cast<uint8_t>(c), keyboard_codes);
  return stored;
}

}  // namespace corvane
