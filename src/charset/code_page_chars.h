// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <string>

#include <unicode/umachine.h>

#include "charset/code_page.h"

namespace corvane {

/// The Unicode character of each byte of a code page.
using CodePageChars = std::array<UChar32, 256>;

/// The characters of the single-byte code page `id`, taken from ICU's converters; the Kamenicky
/// encoding, which ICU does not carry, is code page 437 with its own 0x80 to 0xAF, and
/// ISO-8859-16, which ICU's data lacks, ISO-8859-1 with its own 0xA0 to 0xFF. A
/// byte the code page leaves undefined gives no letter and no punctuation mark. False, with
/// `error` naming the converter and ICU's reason, when ICU lacks the converter, or the code page
/// when it is none of one byte a character.
bool CodePageCharacters(CodePageId id, CodePageChars& chars, std::string& error);

/// The Unicode name of `c` ("EURO SIGN"); empty for a character that has none.
std::string CharacterName(UChar32 c);

}  // namespace corvane
