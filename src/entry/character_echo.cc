// SPDX-License-Identifier: MIT
#include "entry/character_echo.h"

#include <string_view>

namespace corvane {

void EchoAndPollKeyboard(Dos& dos, char ch, char on_deck) {
  dos.WriteEcho(ch, on_deck);
  while (dos.KeyPressed()) {
    if (dos.ReadKey() == Dos::kEsc) dos.Stop(0);
  }
}

}  // namespace corvane
