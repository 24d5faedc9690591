// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace corvane {

/// `text` as it may safely reach a terminal: a titles file must not drive the user's terminal
/// (set its window title, move its cursor, ...), so every control byte but the line end shows as
/// a visible stand-in. C0 controls and DEL take the caret form ("^[" for Esc, "^?" for DEL); the
/// C1 controls 0x80 to 0x9F, which a terminal may read as controls too (alone, or after 0xC2 as
/// UTF-8), become '?'. Every other byte stays. For a console that is a file or a pipe the text
/// goes out unchanged instead.
std::string VisibleOnTerminal(std::string_view text);

/// `text`, a message that may quote a file's bytes, as it may safely reach a terminal: the C0
/// controls but the tab and the line end, and DEL, take the caret form ("^[" for Esc); a C1
/// control written in UTF-8 (U+0080 to U+009F) and a byte 0x80 to 0x9F that is no part of a
/// well-formed UTF-8 character become '?'. Well-formed UTF-8 and every other byte stay.
std::string VisibleInMessage(std::string_view text);
/// VisibleInMessage piece by piece, without taking memory: each piece goes to `write`.
void WriteVisibleInMessage(std::string_view text,
                           const std::function<void(std::string_view)>& write);

}  // namespace corvane
