// SPDX-License-Identifier: MIT
#include "charset/utf8_text.h"

#include <cstdint>
#include <string>

namespace corvane {

namespace {

constexpr char kEndOfFile = 0x1A;

/// The length of the sequence that `lead` begins; 0 for a byte that begins none.
size_t SequenceLength(uint8_t lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

/// True when `rest` is the start of a well-formed sequence that goes on beyond it: one of the
/// two completions, by the lowest or by the highest trail bytes, makes it whole.
bool IsCutSequence(std::string_view rest) {
  const size_t wanted = SequenceLength(static_cast<uint8_t>(rest[0]));
  if (wanted < 2 || rest.size() >= wanted) return false;
  for (const char trail : {'\x80', '\xBF'}) {
    std::string whole(rest);
    whole.append(wanted - rest.size(), trail);
    if (DecodeUtf8(whole).length == wanted) return true;
  }
  return false;
}

}  // namespace

Utf8Char DecodeUtf8(std::string_view s) {
  if (s.empty()) return {};
  const auto byte = [&s](size_t i) { return static_cast<uint8_t>(s[i]); };
  const uint8_t lead = byte(0);
  const size_t length = SequenceLength(lead);
  if (length == 1) return {lead, 1};
  if (length == 0 || s.size() < length) return {};
  uint8_t low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead == 0xE0) low = 0xA0;
  if (lead == 0xED) high = 0x9F;
  if (lead == 0xF0) low = 0x90;
  if (lead == 0xF4) high = 0x8F;
  UChar32 value = lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    const uint8_t trail = byte(i);
    const uint8_t lo = i == 1 ? low : 0x80, hi = i == 1 ? high : 0xBF;
    if (trail < lo || trail > hi) return {};
    value = (value << 6) | (trail & 0x3F);
  }
  return {value, length};
}

bool ReadsAsUtf8(std::string_view head, bool more_follows) {
  if (const size_t end = head.find(kEndOfFile); end != std::string_view::npos) {
    head = head.substr(0, end);
    more_follows = false;
  }
  bool beyond_ascii = false;
  while (!head.empty()) {
    const Utf8Char c = DecodeUtf8(head);
    if (c.length == 0) return more_follows && IsCutSequence(head);
    beyond_ascii = beyond_ascii || c.length > 1;
    head.remove_prefix(c.length);
  }
  return beyond_ascii;
}

}  // namespace corvane
