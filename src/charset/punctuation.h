// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <unicode/umachine.h>

namespace corvane {

/// The horizontal ellipsis, whose plain form "..." needs room that a single character does not.
inline constexpr UChar32 kEllipsis = 0x2026;

/// The plain ASCII form of a typographic punctuation mark that titles copied from the web are
/// full of: curly and low quotes give '\'' or '"', hyphens, en and em dashes and the minus sign
/// '-', the non-breaking spaces ' '. 0 for every other character, the ellipsis included.
char PlainPunctuation(UChar32 c);

/// `text` with every `marker` byte (an ellipsis) written "..." as long as the whole text stays
/// within `limit` characters, from the first to the last, and '.' once it would not; cut to
/// `limit` characters. `cut`, when given, gets how many characters of `text` (an ellipsis
/// counting as one) found no room.
std::string ExpandEllipses(std::string_view text, char marker, size_t limit, size_t* cut = nullptr);

}  // namespace corvane
