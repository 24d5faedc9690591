// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string_view>

#include "entry/character_echo.h"
#include "entry/code_text.h"
#include "entry/typed_characters.h"
#include "platform/dos.h"
#include "remote/code_output.h"

namespace corvane {

/// The eight bits of `b`, least significant first, as '0' and '1'.
CodeText CharBitsCode(uint8_t b);

/// The keyboard code that types `ch`: its bits, then KeybCodeSuffix (20 characters). Only 0x20
/// to 0x5A and 0x5F to 0x7A are typed as themselves; every other byte is typed as a space.
CodeText KeybCode(char ch);

/// Types `title` into the deck's open name entry, one keyboard code per character, echoing each
/// character (unchanged) before its code. Returns when the last code has been played; an Esc
/// found waiting before a character stops the program instead (see EchoAndPollKeyboard). No
/// waits of its own: characters are spaced by the command delay and the codes' playing time.
/// `listener`, when set, is told of each character before its echo. Each character is typed as
/// `typed` says (the deck's keyboard codes).
void EnterTitleByKeybCodes(Dos& dos, CodeOutput& out, std::string_view title,
                           CharacterListener* listener = nullptr,
                           const TypedCharacters& typed = TypedCharacters::KeyboardCodes());

}  // namespace corvane
