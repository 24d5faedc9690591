// SPDX-License-Identifier: MIT
#include "entry/keyb_code_entry.h"

#include "entry/character_echo.h"
#include "entry/typed_characters.h"
#include "remote/key_codes.h"

namespace corvane {
namespace {

/// The keyboard code of the byte `typed` itself.
CodeText KeybCodeOf(char typed) {
  CodeText code = CharBitsCode(static_cast<uint8_t>(typed));
  code.Append(KeybCodeSuffix);
  return code;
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
  return KeybCodeOf(TypedCharacters::KeyboardCodes().For(ch));
}

void EnterTitleByKeybCodes(Dos& dos, CodeOutput& out, std::string_view title,
                           CharacterListener* listener, const TypedCharacters& typed) {
  for (size_t index = 0; index < title.size(); ++index) {
    const char ch = title[index];
    if (listener) listener->OnCharacter(index);
    EchoAndPollKeyboard(dos, ch, typed.For(ch));
    out.SendCode(KeybCodeOf(typed.For(ch)).view());
  }
}

}  // namespace corvane
