// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

namespace corvane {

// A remote-control code is written as its bits in the order sent, as '0' and '1' characters: 12
// for a deck key (7 command bits, then 5 address bits, least significant first), 20 for a
// keyboard code. The frame builder sends '0' as a zero bit and any other character as a one bit.

/// The deck's fixed keys. All carry the device address 15 ("11110").
inline constexpr std::string_view StopCode = "000101011110";        // command 40
inline constexpr std::string_view AfterTrackCode = "100101011110";  // command 41
inline constexpr std::string_view NameModeCode = "001111011110";    // command 60
inline constexpr std::string_view TensCode = "010100011110";        // command 10
inline constexpr std::string_view TitleModeCode = "011011011110";   // command 54
inline constexpr std::string_view NumberModeCode = "111011011110";  // command 55

/// The fixed tail behind the eight character bits of every keyboard code.
inline constexpr std::string_view KeybCodeSuffix = "101110000110";

inline constexpr int kTrackKeyCount = 25;

/// The deck's direct track keys 1 to 25: key n carries command n - 1 for n up to 10 and n + 53
/// above. Key 10 is also the digit key for 0.
inline constexpr std::string_view TrackKeyCodes[kTrackKeyCount] = {
    "000000011110", "100000011110", "010000011110", "110000011110", "001000011110",
    "101000011110", "011000011110", "111000011110", "000100011110", "100100011110",
    "000000111110", "100000111110", "010000111110", "110000111110", "001000111110",
    "101000111110", "011000111110", "111000111110", "000100111110", "100100111110",
    "010100111110", "110100111110", "001100111110", "101100111110", "011100111110",
};

/// The code of track key `key`, 1 to 25.
constexpr std::string_view TrackKeyCode(int key) {
  return TrackKeyCodes[key - 1];
}

}  // namespace corvane
