// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

/// The text rules restated, independently of the program's code, for the fuzz targets to compare
/// against.
namespace reference {

/// The lines of a DOS text file: the text ends at the first 0x1A; a CR, a CR LF or a lone LF ends
/// a line; a line keeps its first 255 bytes.
inline std::vector<std::string> Lines(const std::string& bytes) {
  const std::string text = bytes.substr(0, bytes.find('\x1A'));
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t end = std::min(text.find_first_of("\r\n", pos), text.size());
    lines.push_back(text.substr(pos, std::min<size_t>(end - pos, 255)));
    pos = end + 1;
    if (end < text.size() && text[end] == '\r' && pos < text.size() && text[pos] == '\n') ++pos;
  }
  return lines;
}

/// Without the spaces (0x20 only) at both ends.
inline std::string Trim(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return "";
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

}  // namespace reference
