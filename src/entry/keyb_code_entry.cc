// SPDX-License-Identifier: MIT
#include "entry/keyb_code_entry.h"

#include "entry/character_echo.h"
#include "remote/key_codes.h"

namespace corvane {
namespace {

/// Whether the deck's keyboard codes type `b` as itself.
bool IsTypedAsItself(uint8_t b) {
  return (b >= 0x20 && b <= 0x5A) || (b >= 0x5F && b <= 0x7A);
}

/// The character the keyboard codes type for `ch`.
char TypedFor(char ch) {
  return IsTypedAsItself(static_cast<uint8_t>(ch)) ? ch : ' ';
}

}  // namespace

CodeText CharBitsCode(uint8_t b) {
  CodeText bits;
  for (int k = 0; k < 8; ++k) {
    bits.Append((b & 1) != 0 ? '1' : '0');
    b = static_cast<uint8_t>(b >> 1);
  }
  return bits;
}

CodeText KeybCode(char ch) {
  CodeText code = CharBitsCode(static_cast<uint8_t>(TypedFor(ch)));
  code.Append(KeybCodeSuffix);
  return code;
}

void EnterTitleByKeybCodes(Dos& dos, CodeOutput& out, std::string_view title,
                           CharacterListener* listener) {
  for (size_t index = 0; index < title.size(); ++index) {
    const char ch = title[index];
    if (listener) listener->OnCharacter(index);
    EchoAndPollKeyboard(dos, ch, TypedFor(ch));
    out.SendCode(KeybCode(ch).view());
  }
}

}  // namespace corvane
