// SPDX-License-Identifier: MIT
#include "app/printable.h"

#include <cstdint>
#include <cstdio>

namespace corvane {

std::string Printable(std::string_view text) {
  std::string out;
  for (char c : text) {
    const auto byte = static_cast<uint8_t>(c);
    if (byte >= 0x20 && byte < 0x7F) {
      out += c;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", byte);
      out += hex;
    }
  }
  return out;
}

std::string Quoted(std::string_view text) {
  // Built in place: `"\"" + std::string` draws a false -Wrestrict from GCC 12 at -O3.
  std::string quoted(1, '"');
  quoted += Printable(text);
  quoted += '"';
  return quoted;
}

}  // namespace corvane
