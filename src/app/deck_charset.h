// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "driver/deck_profile.h"

namespace corvane {

/// The character that `deck` stores for the title character `c`, typed with its keyboard codes or
/// its character keys. A character the method types is stored as itself: by the keyboard codes
/// those of the profile's KeyboardCharacters (0x20 to 0x5A and 0x5F to 0x7A on the default
/// deck), by the character keys those of its CharacterKeyCharacters that a key of the deck's own
/// key table types (the letters, digits, space and eight punctuation marks). Another is stored
/// as the profile's substitute for it where the method types that, else as what the program
/// sends for it: a space for a keyboard code, '?' with the character keys.
char CharOnDeck(uint8_t c, bool keyboard_codes, const DeckProfile& deck = {});

/// The title as a deck stores it when every code arrives: each character through CharOnDeck,
/// and no more of them than the deck keeps.
std::string TitleOnDeck(std::string_view title, bool keyboard_codes, const DeckProfile& deck = {});

}  // namespace corvane
