// SPDX-License-Identifier: MIT
#include "entry/typed_characters.h"

#include "entry/deck_char_table.h"

namespace corvane {

CharacterSet TypedCharacters::KeyboardSet() {
  CharacterSet set;
  for (int b = 0x20; b <= 0x5A; ++b) set.set(static_cast<size_t>(b));
  for (int b = 0x5F; b <= 0x7A; ++b) set.set(static_cast<size_t>(b));
  return set;
}

CharacterSet TypedCharacters::CharacterKeySet() {
  CharacterSet set;
  for (int k = 0; k < DeckChars.Count; ++k) {
    set.set(static_cast<uint8_t>(DeckChars.Entries[static_cast<size_t>(k)].Ch));
  }
  return set;
}

const TypedCharacters& TypedCharacters::KeyboardCodes() {
  static const TypedCharacters typed(KeyboardSet(), {}, ' ');
  return typed;
}

const TypedCharacters& TypedCharacters::CharacterKeys() {
  static const TypedCharacters typed(CharacterKeySet(), {}, '?');
  return typed;
}

TypedCharacters::TypedCharacters(const CharacterSet& typable,
                                 std::span<const std::pair<uint8_t, uint8_t>> substitutes,
                                 char fallback)
    : typable_(typable) {
  const char otherwise = typable[static_cast<uint8_t>(fallback)] ? fallback : ' ';
  for (size_t b = 0; b < as_.size(); ++b) as_[b] = typable[b] ? static_cast<char>(b) : otherwise;
  // The first substitute of a byte that the method types stands in for it.
  CharacterSet substituted;
  for (const auto& [from, to] : substitutes) {
    if (typable[from] || !typable[to] || substituted[from]) continue;
    as_[from] = static_cast<char>(to);
    substituted.set(from);
  }
}

}  // namespace corvane
