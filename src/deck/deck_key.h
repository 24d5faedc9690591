// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>

namespace corvane::deck {

/// What one SIRC frame tells the deck: a command of its own address (12-bit frames) or a
/// character of a keyboard code (20-bit frames).
struct DeckKey {
  enum class Kind : uint8_t { kCommand, kKeyboard };
  Kind kind = Kind::kCommand;
  uint8_t value = 0;

  static constexpr DeckKey Command(uint8_t command) { return {Kind::kCommand, command}; }
  static constexpr DeckKey Keyboard(uint8_t ch) { return {Kind::kKeyboard, ch}; }

  friend bool operator==(const DeckKey&, const DeckKey&) = default;
};

/// "command 40" or "keyboard 'A'" (a byte outside 0x20..0x7E as hex): for warnings and tests.
std::string KeyName(DeckKey key);

}  // namespace corvane::deck
