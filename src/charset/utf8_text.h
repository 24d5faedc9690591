// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string_view>

#include <unicode/umachine.h>

namespace corvane {

/// The well-formed UTF-8 sequence at the start of a text: its code point and its length in
/// bytes. Length 0 when the text is empty or starts with a byte that begins no well-formed
/// sequence (overlong forms, surrogates and values beyond U+10FFFF included) or with a
/// sequence cut off by the end of the text.
struct Utf8Char {
  UChar32 code_point = 0;
  size_t length = 0;
};

Utf8Char DecodeUtf8(std::string_view text);

/// True when the bytes of a titles file are well-formed UTF-8, up to the 0x1A that ends a DOS
/// text file. `more_follows` says that `head` is only the start of the file: a sequence cut off
/// at its end then counts as well-formed, unless a 0x1A ended the file before.
bool IsWellFormedUtf8(std::string_view head, bool more_follows);

/// True when the bytes of a titles file read as UTF-8: IsWellFormedUtf8, at least one
/// character beyond ASCII (a file of ASCII only keeps its code page), and every character one
/// that a title holds (see FirstNonTitleCharacter).
bool ReadsAsUtf8(std::string_view head, bool more_follows);

}  // namespace corvane
