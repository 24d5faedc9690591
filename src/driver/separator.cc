// SPDX-License-Identifier: MIT
#include "driver/separator.h"

#include <string>

namespace corvane {

void WriteSeparator(Dos& dos) {
  static constexpr size_t kWidth = 79;
  dos.Write(std::string(kWidth, '-'));
  dos.WriteLn();
}

}  // namespace corvane
