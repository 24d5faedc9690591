// SPDX-License-Identifier: MIT
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace corvane::kernel_test {

/// Bits `first` to `first + count - 1` of `code`, least significant first, as a number.
inline unsigned Field(std::string_view code, size_t first, size_t count) {
  unsigned value = 0;
  for (size_t i = 0; i < count && first + i < code.size(); ++i) {
    if (code[first + i] != '0') value |= 1u << i;
  }
  return value;
}

/// A SIRC frame as the kernel's decoder reports it, and lirc_scancodes writes it: 7 command
/// bits, 5 address bits and, in a 20-bit frame, 8 extended bits:
/// "sony12:<address << 16 | command>" or "sony20:<address << 16 | extended << 8 | command>".
inline std::string Scancode(std::string_view code) {
  const unsigned command = Field(code, 0, 7);
  const unsigned address = Field(code, 7, 5);
  const unsigned extended = code.size() == 20 ? Field(code, 12, 8) : 0;
  char text[32];
  std::snprintf(text, sizeof text, "sony%zu:%06x", code.size(),
                address << 16 | extended << 8 | command);
  return text;
}

}  // namespace corvane::kernel_test
