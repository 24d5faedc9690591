// SPDX-License-Identifier: MIT
#include "titles/cue_limits.h"

#include <algorithm>
#include <cctype>
#include <iterator>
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

char Upper(char c) {
  return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

/// Where the words of a line stand, a quoted text as one.
struct Word {
  size_t start, end;
  bool quoted;
};

std::vector<Word> WordsOf(std::string_view line) {
  std::vector<Word> words;
  for (size_t at = 0; at < line.size();) {
    if (IsBlank(line[at])) {
      ++at;
      continue;
    }
    const bool quoted = line[at] == '"';
    size_t end = at + 1;
    while (end < line.size() && (quoted ? line[end] != '"' : !IsBlank(line[end]))) {
      end += quoted && line[end] == '\\' && end + 1 < line.size() ? 2 : 1;
    }
    end = std::min(end + (quoted ? 1 : 0), line.size());
    words.push_back({at, end, quoted});
    at = end;
  }
  return words;
}

bool IsCommand(std::string_view word) {
  return std::find(std::begin(kCueCommands), std::end(kCueCommands), word) !=
         std::end(kCueCommands);
}

/// The line with its keywords in upper case, as libcue reads them only so: the command, and
/// after it the words that are no text (a TRACK's mode, a FILE's type, the FLAGS, a REM's name).
std::string UpperKeywords(std::string_view line) {
  std::string out(line);
  const std::vector<Word> words = WordsOf(line);
  if (words.empty() || words[0].quoted) return out;
  std::string command;
  for (size_t i = words[0].start; i < words[0].end; ++i) command += Upper(line[i]);
  if (!IsCommand(command)) return out;
  const auto upper = [&](const Word& word) {
    if (word.quoted) return;
    for (size_t i = word.start; i < word.end; ++i) out[i] = Upper(out[i]);
  };
  upper(words[0]);
  if (command == "TRACK" || command == "FLAGS") {
    for (const Word& word : words) upper(word);
  } else if ((command == "FILE" && words.size() > 2) || (command == "REM" && words.size() > 1)) {
    upper(command == "FILE" ? words.back() : words[1]);
  }
  return out;
}

/// Whether a text of the line holds quotes unescaped: a quoted text that a letter follows
/// ("The "Best" Album" reads as "The " then Best...), or a quote that no other closes after one.
bool HoldsInnerQuotes(std::string_view line) {
  const std::vector<Word> words = WordsOf(line);
  for (size_t i = 0; i < words.size(); ++i) {
    const Word& word = words[i];
    if (!word.quoted) continue;
    const bool closed = word.end - word.start >= 2 && line[word.end - 1] == '"';
    if (!closed && i > 0) return true;
    if (closed && word.end < line.size() && !IsBlank(line[word.end])) return true;
  }
  return false;
}

/// The line with the quotes inside its one text escaped, where a text holds quotes unescaped
/// ("TITLE "Say "Hello" Again""): the text runs from the first quote to the line's last.
std::string EscapeInnerQuotes(std::string_view line) {
  const size_t first = line.find('"');
  const size_t last = line.rfind('"');
  if (first == std::string_view::npos || last == first || !HoldsInnerQuotes(line)) {
    return std::string(line);
  }
  std::string inner;
  bool escaped = false;
  for (size_t i = first + 1; i < last; ++i) {
    const bool bare = line[i] == '"' && !escaped;
    if (bare) inner += '\\';
    inner += line[i];
    escaped = !escaped && line[i] == '\\';
  }
  return std::string(line.substr(0, first + 1)) + inner + std::string(line.substr(last));
}

/// The number of a TRACK line ("TRACK 05 AUDIO" gives 5), 0 for none.
int TrackNumberOf(std::string_view line) {
  const std::vector<Word> words = WordsOf(line);
  if (words.size() < 2) return 0;
  const std::string_view number = line.substr(words[1].start, words[1].end - words[1].start);
  if (number.empty() || number.size() > 2 ||
      number.find_first_not_of("0123456789") != std::string_view::npos) {
    return 0;
  }
  return std::stoi(std::string(number));
}

std::string FirstWord(std::string_view line) {
  const std::vector<Word> words = WordsOf(line);
  return words.empty() ? std::string()
                       : std::string(line.substr(words[0].start, words[0].end - words[0].start));
}

}  // namespace

CueForLibcue CueTextForLibcue(const std::string& utf8, const std::string& path, Notices& notices) {
  const std::string text = WithLfLineEnds(utf8);
  CueForLibcue sheet;
  std::string& out = sheet.text;
  out.reserve(text.size() + 1);
  int number = 0;
  for (size_t start = 0; start < text.size();) {
    const size_t end = std::min(text.find('\n', start), text.size());
    const std::string line = EscapeInnerQuotes(UpperKeywords({text.data() + start, end - start}));
    ++number;
    const std::string where = path + ": line " + std::to_string(number);
    if (FirstWord(line) == "TRACK") {
      if (sheet.numbers.size() == kCueTracks) {
        throw SourceError(where + ": a 100th TRACK; a CUE sheet holds at most 99 tracks, as a " +
                          "CD does");
      }
      sheet.numbers.push_back(TrackNumberOf(line));
    }
    int cuts = 0;
    size_t longest = 0;
    out += CutWords(line, cuts, longest);
    if (cuts > 0) {
      notices.push_back(where + ": a text of " + std::to_string(longest) + " bytes is cut to " +
                        "its first " + std::to_string(kCueWordBytes) + ", as much as libcue reads");
    }
    out += '\n';  // libcue reads no last line without its end
    start = end + 1;
  }
  return sheet;
}

}  // namespace corvane::titles
