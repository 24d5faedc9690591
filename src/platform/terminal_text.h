// SPDX-License-Identifier: MIT
#pragma once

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

}  // namespace corvane
