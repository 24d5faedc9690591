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

namespace {

/// The length of the well-formed UTF-8 character at the start of `text` beyond ASCII; 0 when
/// none starts there.
size_t Utf8Length(std::string_view text) {
  const auto byte = [&text](size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t lead = byte(0);
  size_t length = 0;
  uint8_t low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) length = 2;
  if (lead >= 0xE0 && lead <= 0xEF) length = 3;
  if (lead >= 0xF0 && lead <= 0xF4) length = 4;
  if (lead == 0xE0) low = 0xA0;
  if (lead == 0xED) high = 0x9F;
  if (lead == 0xF0) low = 0x90;
  if (lead == 0xF4) high = 0x8F;
  if (length == 0 || text.size() < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    const uint8_t lo = i == 1 ? low : 0x80, hi = i == 1 ? high : 0xBF;
    if (byte(i) < lo || byte(i) > hi) return 0;
  }
  return length;
}

}  // namespace

void WriteVisibleInMessage(std::string_view text,
                           const std::function<void(std::string_view)>& write) {
  constexpr uint8_t kDel = 0x7F;
  while (!text.empty()) {
    const auto byte = static_cast<uint8_t>(text[0]);
    size_t taken = 1;
    if (byte == '\n' || byte == '\t' || (byte >= 0x20 && byte < kDel)) {
      write(text.substr(0, 1));
    } else if (byte < 0x20 || byte == kDel) {
      const char caret[2] = {'^', static_cast<char>(byte ^ 0x40)};
      write({caret, 2});
    } else if (const size_t length = Utf8Length(text); length > 0) {
      const bool c1 = byte == 0xC2 && static_cast<uint8_t>(text[1]) < 0xA0;
      write(c1 ? std::string_view("?") : text.substr(0, length));
      taken = length;
    } else {
      write(byte < 0xA0 ? std::string_view("?") : text.substr(0, 1));
    }
    text.remove_prefix(taken);
  }
}

std::string VisibleInMessage(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  WriteVisibleInMessage(text, [&out](std::string_view piece) { out += piece; });
  return out;
}

}  // namespace corvane
