// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string_view>

namespace corvane {

/// The first character of the well-formed UTF-8 `text` that no title holds, by its offset and
/// length in bytes; length 0 when there is none. A title holds ASCII, and beyond it:
/// - no control character (C1), private-use or unassigned character (save in the emoji and
///   pictograph blocks, whose newest characters an older ICU does not know yet);
/// - letters of the characters in modern use (Unicode's recommended set for identifiers, or
///   whose compatibility form is), marks, numbers, punctuation, symbols and spaces;
/// - a combining mark only on a letter: of its own script (marks of every script go with any),
///   and on a Latin, Greek or Cyrillic letter only where the two make one character (as in a
///   decomposed "é"); variation selectors and enclosing marks go with anything;
/// - within a word, letters of one script (Han may go with kana, Hangul or Bopomofo, and Latin
///   with kana or Hangul).
/// The bytes of a code page that happen to be well-formed UTF-8 ("V\xDD\x8AKA", VÝŠKA in Win1250,
/// is a Syriac mark on a Latin letter) break these rules.
struct Utf8Span {
  size_t offset = 0;
  size_t length = 0;
};
Utf8Span FirstNonTitleCharacter(std::string_view text);

}  // namespace corvane
