// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

/// Result of TextToNumber: the value, and whether the text was no valid number.
struct NumberResult {
  int32_t value = 0;
  bool error = true;
};

/// Leading spaces, an optional '+' or '-', then decimal digits or '$' and hexadecimal digits in
/// either case. The whole text must be used up and the value must fit a signed 32-bit number.
NumberResult TextToNumber(std::string_view text);

/// Decimal digits, a '-' for negative numbers, no leading spaces.
std::string NumberToText(int64_t value);

/// Only 'a' to 'z' change; every other byte stays.
char UpCase(char c);
std::string UpCase(std::string_view text);

/// Alternatives as a message lists them: "a", "a or b", "a, b or c".
std::string ListedWithOr(const std::vector<std::string_view>& items);

}  // namespace corvane
