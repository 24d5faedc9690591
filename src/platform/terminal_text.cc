// SPDX-License-Identifier: MIT
#include "platform/terminal_text.h"

#include <cstdint>

namespace corvane {

std::string VisibleOnTerminal(std::string_view text) {
  constexpr uint8_t kDel = 0x7F;
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<uint8_t>(c);
    if (byte == '\n' || (byte >= 0x20 && byte < kDel) || byte >= 0xA0) {
      out += c;
    } else if (byte < 0x20 || byte == kDel) {
      out += '^';
      out += static_cast<char>(byte ^ 0x40);  // 0x1B -> '[', 0x7F -> '?'
    } else {
      out += '?';
    }
  }
  return out;
}

}  // namespace corvane
