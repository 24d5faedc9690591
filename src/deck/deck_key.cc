// SPDX-License-Identifier: MIT
#include "deck/deck_key.h"

#include <cstdio>

namespace corvane::deck {

std::string KeyName(DeckKey key) {
  char text[32];
  if (key.kind == DeckKey::Kind::kCommand) {
    std::snprintf(text, sizeof text, "command %d", key.value);
  } else if (key.value >= 0x20 && key.value < 0x7F) {
    std::snprintf(text, sizeof text, "keyboard '%c'", key.value);
  } else {
    std::snprintf(text, sizeof text, "keyboard 0x%02X", key.value);
  }
  return text;
}

}  // namespace corvane::deck
