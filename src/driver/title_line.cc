// SPDX-License-Identifier: MIT
#include "driver/title_line.h"

#include <algorithm>

#include "driver/text_spaces.h"
#include "platform/conversions.h"

namespace corvane {

namespace {

/// A prefix delimiter counts only as the line's 2nd to 4th character (0-based 1 to 3).
bool IsPrefixPosition(std::string_view s, size_t pos, bool utf8) {
  if (pos == std::string_view::npos) return false;
  size_t before = pos;
  if (utf8) {
    before = static_cast<size_t>(std::count_if(s.begin(), s.begin() + static_cast<long>(pos),
                                               [](char c) { return (c & 0xC0) != 0x80; }));
  }
  return before >= 1 && before <= 3;
}

/// The position of the prefix delimiter: the first ')' when it stands where a prefix may end,
/// else the first '.' when that does; npos when neither does.
size_t DelimiterPosition(std::string_view s, bool utf8) {
  if (const size_t paren = s.find(')'); IsPrefixPosition(s, paren, utf8)) return paren;
  if (const size_t dot = s.find('.'); IsPrefixPosition(s, dot, utf8)) return dot;
  return std::string_view::npos;
}

}  // namespace

std::string LineAsRead(std::string_view line) {
  return TrimSpaces(TabsToSpaces(line));
}

bool ParseTitleLine(std::string_view line, TitleLine& title, bool utf8) {
  const std::string s = TrimSpaces(line);
  if (s.empty() || s.front() == ';') return false;
  title = {0, s};
  const size_t delimiter = DelimiterPosition(s, utf8);
  if (delimiter == std::string_view::npos) return true;
  const NumberResult number = TextToNumber(TrimSpaces(std::string_view(s).substr(0, delimiter)));
  if (!number.error && number.value >= 1 && number.value <= 255) {
    title = {static_cast<uint8_t>(number.value),
             TrimSpaces(std::string_view(s).substr(delimiter + 1))};
  }
  return true;
}

}  // namespace corvane
