// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>

namespace corvane::deck {

/// The deck's own command numbers (address 15).
namespace deck_command {
inline constexpr uint8_t kTens = 10;
inline constexpr uint8_t kStop = 40;
inline constexpr uint8_t kAfterTrack = 41;
inline constexpr uint8_t kTitleMode = 54;
inline constexpr uint8_t kNumberMode = 55;
inline constexpr uint8_t kNameMode = 60;
}  // namespace deck_command

/// The direct track key (1 to 25) that `command` is: commands 0-9 are keys 1-10, 64-78 keys
/// 11-25. Key 10 doubles as the digit 0 after the tens key.
constexpr std::optional<int> TrackKeyOf(uint8_t command) {
  if (command <= 9) return command + 1;
  if (command >= 64 && command <= 78) return command - 53;
  return std::nullopt;
}

/// The character modes of the deck's name entry.
enum class EntryMode { kUpper, kLower, kNumber };

/// What the character key `command` types in `mode`, if anything: letters in the letter modes,
/// the punctuation marks and the space in either letter mode, digits in the number mode.
std::optional<char> CharOfKey(uint8_t command, EntryMode mode);

}  // namespace corvane::deck
