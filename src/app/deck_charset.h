// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace corvane {

/// The character a deck stores for the title character `c`. Keyboard codes carry 0x20 to 0x5A
/// and 0x5F to 0x7A; the program sends every other byte as a space. The deck's own character
/// keys type the letters, digits, space and eight punctuation marks of the deck's key table; the
/// program types every other byte as '?'.
char CharOnDeck(uint8_t c, bool keyboard_codes);

/// The title as a deck stores it when every code arrives: each character through CharOnDeck.
std::string TitleOnDeck(std::string_view title, bool keyboard_codes);

}  // namespace corvane
