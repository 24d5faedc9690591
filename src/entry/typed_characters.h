// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <span>
#include <utility>

namespace corvane {

/// The bytes an entry method of a deck types as themselves.
using CharacterSet = std::bitset<256>;

/// What one entry method of a deck types for each byte of a title: the byte itself where the
/// method has it, else the character that stands in for it (a substitute the method has, else
/// the method's fallback). Built once for a run, before the first title; only read afterwards.
class TypedCharacters {
 public:
  /// Typed as the deck the DOS program was written for takes its keyboard codes: 0x20 to 0x5A
  /// and 0x5F to 0x7A as themselves, every other byte as a space.
  static const TypedCharacters& KeyboardCodes();
  /// Typed as the same deck takes its character keys: the characters of the deck character
  /// table as themselves, every other byte as '?'.
  static const TypedCharacters& CharacterKeys();
  /// The characters of the deck character table.
  static CharacterSet CharacterKeySet();
  /// The keyboard codes' own characters on that deck.
  static CharacterSet KeyboardSet();

  /// A method that types `typable` as themselves; another byte becomes its substitute of
  /// `substitutes` (from, to) when the method types that, else `fallback` when the method types
  /// that, else a space.
  TypedCharacters(const CharacterSet& typable,
                  std::span<const std::pair<uint8_t, uint8_t>> substitutes, char fallback);

  /// What the method types for `ch`.
  char For(char ch) const { return as_[static_cast<uint8_t>(ch)]; }
  /// Whether the method types `ch` as itself.
  bool Typable(char ch) const { return typable_[static_cast<uint8_t>(ch)]; }

 private:
  CharacterSet typable_;
  std::array<char, 256> as_{};
};

}  // namespace corvane
