// SPDX-License-Identifier: MIT
#include "charset/utf8_text.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "charset/title_text.h"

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

/// The part of `head` that decides, up to the 0x1A that ends the file and without a sequence cut
/// off by the end of the look ahead; nothing when it is no well-formed UTF-8.
std::optional<std::string_view> WellFormedPart(std::string_view head, bool more_follows) {
  if (const size_t end = head.find(kEndOfFile); end != std::string_view::npos) {
    head = head.substr(0, end);
    more_follows = false;
  }
  for (size_t at = 0; at < head.size();) {
    const Utf8Char c = DecodeUtf8(head.substr(at));
    if (c.length == 0) {
      if (!more_follows || !IsCutSequence(head.substr(at))) return std::nullopt;
      return head.substr(0, at);
    }
    at += c.length;
  }
  return head;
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

bool IsWellFormedUtf8(std::string_view head, bool more_follows) {
  return WellFormedPart(head, more_follows).has_value();
}

bool ReadsAsUtf8(std::string_view head, bool more_follows) {
  const std::optional<std::string_view> text = WellFormedPart(head, more_follows);
  if (!text) return false;
  // A character cut off by the end of the look ahead is beyond ASCII too.
  head = head.substr(0, head.find(kEndOfFile));
  const bool beyond_ascii =
      std::any_of(head.begin(), head.end(), [](char c) { return static_cast<uint8_t>(c) >= 0x80; });
  return beyond_ascii && FirstNonTitleCharacter(*text).length == 0;
}

}  // namespace corvane
