// SPDX-License-Identifier: MIT
// TextToNumber on any text: the result must agree with a second, independent parse built on
// strtoll, and every number it accepts must come back unchanged through NumberToText.

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "platform/conversions.h"

namespace {

bool IsDigitIn(char c, int base) {
  if (c >= '0' && c <= '9') return true;
  return base == 16 && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'));
}

/// The number rule restated: spaces, an optional sign, decimal digits or '$' and hexadecimal
/// digits, the whole text used up, a signed 32-bit value. strtoll does the arithmetic once the
/// characters are known to be digits, so its own leniencies (white space, "0x") never apply.
std::optional<int32_t> ReferenceParse(std::string_view text) {
  size_t i = text.find_first_not_of(' ');
  if (i == std::string_view::npos) return std::nullopt;
  std::string sign;
  if (text[i] == '+' || text[i] == '-') sign = text[i++];
  int base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  }
  const std::string_view digits = text.substr(i);
  if (digits.empty()) return std::nullopt;
  for (char c : digits) {
    if (!IsDigitIn(c, base)) return std::nullopt;
  }
  const std::string number = sign + std::string(digits);
  errno = 0;
  const long long value = std::strtoll(number.c_str(), nullptr, base);
  if (errno == ERANGE || value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const corvane::NumberResult got = corvane::TextToNumber(text);
  const std::optional<int32_t> want = ReferenceParse(text);
  FUZZ_CHECK(got.error == !want.has_value());
  if (!want) return 0;
  FUZZ_CHECK(got.value == *want);
  const corvane::NumberResult again = corvane::TextToNumber(corvane::NumberToText(got.value));
  FUZZ_CHECK(!again.error && again.value == got.value);
  return 0;
}
