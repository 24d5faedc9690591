// SPDX-License-Identifier: MIT
#include "titles/cue_limits.h"

#include <cctype>
#include <string_view>

namespace corvane::titles {
namespace {

std::string WithLfLineEnds(const std::string& text) {
  std::string lf;
  lf.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r') {
      lf += text[i];
    } else if (i + 1 == text.size() || text[i + 1] != '\n') {
      lf += '\n';
    }
  }
  return lf;
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

bool IsContinuation(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

/// Where an overlong word that starts at `from` in `line` is cut: after at most kCueWordBytes
/// bytes, at the start of a character, and after an escape's second byte, not between them.
size_t CutAt(std::string_view line, size_t from, bool quoted) {
  size_t cut = from;
  while (cut - from < kCueWordBytes) {
    const size_t next = cut + (quoted && line[cut] == '\\' ? 2 : 1);
    if (next - from > kCueWordBytes) break;
    cut = next;
  }
  while (cut > from && IsContinuation(line[cut])) --cut;
  return cut;
}

/// The line with its overlong words cut; `cuts` counts them, `longest` is the longest found.
std::string CutWords(std::string_view line, int& cuts, size_t& longest) {
  std::string out;
  size_t at = 0;
  while (at < line.size()) {
    if (IsBlank(line[at])) {
      out += line[at++];
      continue;
    }
    const bool quoted = line[at] == '"';
    const size_t start = at + (quoted ? 1 : 0);
    size_t end = start;
    while (end < line.size() && (quoted ? line[end] != '"' : !IsBlank(line[end]))) {
      end += quoted && line[end] == '\\' && end + 1 < line.size() ? 2 : 1;
    }
    end = std::min(end, line.size());
    out.append(line.substr(at, start - at));
    if (end - start > kCueWordBytes) {
      ++cuts;
      longest = std::max(longest, end - start);
      out.append(line.substr(start, CutAt(line, start, quoted) - start));
    } else {
      out.append(line.substr(start, end - start));
    }
    at = end;
    if (quoted && at < line.size()) out += line[at++];  // the closing quote
  }
  return out;
}

std::string FirstWordUpper(std::string_view line) {
  size_t start = 0;
  while (start < line.size() && IsBlank(line[start])) ++start;
  std::string word;
  for (size_t i = start; i < line.size() && !IsBlank(line[i]); ++i) {
    word += static_cast<char>(std::toupper(static_cast<unsigned char>(line[i])));
  }
  return word;
}

}  // namespace

std::string CueTextForLibcue(const std::string& utf8, const std::string& path, Notices& notices) {
  const std::string text = WithLfLineEnds(utf8);
  std::string out;
  out.reserve(text.size());
  int tracks = 0, number = 0;
  for (size_t start = 0; start < text.size();) {
    const size_t end = std::min(text.find('\n', start), text.size());
    const std::string_view line(text.data() + start, end - start);
    ++number;
    const std::string where = path + ": line " + std::to_string(number);
    if (FirstWordUpper(line) == "TRACK" && ++tracks > kCueTracks) {
      throw SourceError(where + ": a 100th TRACK; a CUE sheet holds at most 99 tracks, as a " +
                        "CD does");
    }
    int cuts = 0;
    size_t longest = 0;
    out += CutWords(line, cuts, longest);
    if (cuts > 0) {
      notices.push_back(where + ": a text of " + std::to_string(longest) + " bytes is cut to " +
                        "its first " + std::to_string(kCueWordBytes) + ", as much as libcue reads");
    }
    if (end < text.size()) out += '\n';
    start = end + 1;
  }
  return out;
}

}  // namespace corvane::titles
