// SPDX-License-Identifier: MIT
#include "entry/character_echo.h"

#include <string_view>

namespace corvane {

void EchoAndPollKeyboard(Dos& dos, char ch) {
  dos.Write(std::string_view(&ch, 1));
  while (dos.KeyPressed()) {
    if (dos.ReadKey() == Dos::kEsc) dos.Stop(0);
  }
}

}  // namespace corvane
