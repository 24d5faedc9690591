// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string_view>

#include "entry/character_echo.h"
#include "entry/typed_characters.h"
#include "platform/dos.h"
#include "remote/code_output.h"

namespace corvane {

/// Types `title` into the deck's open name entry with the deck's own character keys, switching
/// the deck between upper case, lower case and digits where a character needs it. Every title is
/// typed as if the name entry opened in upper case; the mode the title ends in is left as it is.
/// Each mode code is followed by a wait of `mode_delay` milliseconds (ChangeTitleModeDelay). A
/// character the deck has no key for is typed as '?'. Each character is echoed unchanged before any
/// of its codes. Returns when the last code has been played; an Esc found waiting before a
/// character stops the program instead (see EchoAndPollKeyboard). `listener`, when set, is told of
/// each character before its echo. Each character is typed as `typed` says (the deck's character
/// keys); one it has no key for after all is typed as '?'.
void EnterTitleByCharModes(Dos& dos, CodeOutput& out, uint16_t mode_delay, std::string_view title,
                           CharacterListener* listener = nullptr,
                           const TypedCharacters& typed = TypedCharacters::CharacterKeys());

}  // namespace corvane
