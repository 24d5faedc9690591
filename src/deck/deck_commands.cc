// SPDX-License-Identifier: MIT
#include "deck/deck_commands.h"

#include <array>

namespace corvane::deck {
namespace {

/// One character key of the deck: its upper-case letter, its digit or its symbol (0: none).
struct CharKey {
  uint8_t command;
  char letter;
  char digit;
  char symbol;
};

constexpr std::array<CharKey, 35> kCharKeys = {{
    {29, 'A', 0, 0},  {30, 'B', 0, 0},  {31, 'C', 0, 0},  {27, 'D', 0, 0},  {26, 'E', 0, 0},
    {0, 'F', '1', 0}, {1, 'G', '2', 0}, {2, 'H', '3', 0}, {3, 'I', '4', 0}, {4, 'J', '5', 0},
    {5, 'K', '6', 0}, {6, 'L', '7', 0}, {7, 'M', '8', 0}, {8, 'N', '9', 0}, {9, 'O', '0', 0},
    {64, 'P', 0, 0},  {65, 'Q', 0, 0},  {66, 'R', 0, 0},  {67, 'S', 0, 0},  {68, 'T', 0, 0},
    {69, 'U', 0, 0},  {70, 'V', 0, 0},  {71, 'W', 0, 0},  {72, 'X', 0, 0},  {73, 'Y', 0, 0},
    {74, 'Z', 0, 0},  {10, 0, 0, '/'},  {38, 0, 0, '?'},  {39, 0, 0, '!'},  {51, 0, 0, '('},
    {52, 0, 0, ')'},  {75, 0, 0, '-'},  {77, 0, 0, '.'},  {78, 0, 0, '\''}, {76, 0, 0, ' '},
}};

std::optional<char> CharIn(const CharKey& key, EntryMode mode) {
  char ch = 0;
  switch (mode) {
    case EntryMode::kUpper:
      ch = key.letter ? key.letter : key.symbol;
      break;
    case EntryMode::kLower:
      ch = key.letter ? static_cast<char>(key.letter - 'A' + 'a') : key.symbol;
      break;
    case EntryMode::kNumber:
      ch = key.digit;
      break;
  }
  if (ch == 0) return std::nullopt;
  return ch;
}

}  // namespace

std::optional<char> CharOfKey(uint8_t command, EntryMode mode) {
  for (const CharKey& key : kCharKeys) {
    if (key.command == command) return CharIn(key, mode);
  }
  return std::nullopt;
}

}  // namespace corvane::deck
