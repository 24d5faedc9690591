// SPDX-License-Identifier: MIT
#include "entry/char_mode_entry.h"

#include "entry/character_echo.h"
#include "entry/deck_char_table.h"
#include "entry/typed_characters.h"
#include "remote/key_codes.h"

namespace corvane {
namespace {

/// The deck's character mode as the entry counts it, and the letter mode that one TitleModeCode
/// brings it back to from the number mode. Outside the number mode the two are the same.
struct DeckState {
  CharMode deck = ModeUpper;
  CharMode letter = ModeUpper;
};

class ModeSwitcher {
 public:
  ModeSwitcher(Dos& dos, CodeOutput& out, uint16_t delay) : dos_(dos), out_(out), delay_(delay) {}

  /// Sends the mode codes that make the deck ready to type a character of mode `mode`.
  void PrepareFor(DeckState& state, CharMode mode) {
    if (mode == ModeNumber) {
      if (state.deck == ModeNumber) return;
      Send(NumberModeCode);
      state.deck = ModeNumber;
    } else if (mode == ModeUpper || mode == ModeLower) {
      if (state.deck == mode) return;
      // TitleModeCode steps back to the last letter mode first when that is the other one.
      const bool twice = state.deck == ModeNumber && state.letter != mode;
      Send(TitleModeCode);
      if (twice) Send(TitleModeCode);
      state.deck = mode;
    } else if (mode == ModeSymbol && state.deck == ModeNumber) {
      Send(TitleModeCode);
      state.deck = state.letter;
    }
  }

 private:
  void Send(std::string_view code) {
    out_.SendCode(code);
    dos_.Delay(delay_);
  }

  Dos& dos_;
  CodeOutput& out_;
  uint16_t delay_;
};

}  // namespace

void EnterTitleByCharModes(Dos& dos, CodeOutput& out, uint16_t mode_delay, std::string_view title,
                           CharacterListener* listener, const TypedCharacters& typed) {
  ModeSwitcher switcher(dos, out, mode_delay);
  DeckState state;
  for (size_t index = 0; index < title.size(); ++index) {
    const char ch = title[index];
    if (listener) listener->OnCharacter(index);
    CodeText code = DeckChars.CodeOf(typed.For(ch));
    CharMode mode = DeckChars.ModeOf(typed.For(ch));
    EchoAndPollKeyboard(dos, ch, code.empty() ? '?' : typed.For(ch));
    if (code.empty()) {
      code = DeckChars.CodeOf('?');
      mode = DeckChars.ModeOf('?');
    }
    switcher.PrepareFor(state, mode);
    out.SendCode(code.view());
    if (state.deck != ModeNumber) state.letter = state.deck;
  }
}

}  // namespace corvane
