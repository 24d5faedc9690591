// SPDX-License-Identifier: MIT
#include "app/title_hints.h"

#include <algorithm>
#include <cctype>

#include "app/printable.h"
#include "charset/code_pages.h"
#include "charset/title_text.h"
#include "charset/utf8_text.h"
#include "driver/text_spaces.h"
#include "driver/title_line.h"

namespace corvane {
namespace {

/// A file with more such lines is no UTF-8 file with a few faults: it is told for the first few.
constexpr size_t kMostNotUtf8Lines = 3;

bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<uint8_t>(c) < 0x80; });
}

/// The bytes of `line` that begin no well-formed UTF-8 sequence.
std::string BadBytes(std::string_view line) {
  std::string bad;
  while (!line.empty()) {
    const size_t length = DecodeUtf8(line).length;
    if (length == 0) bad += line[0];
    line.remove_prefix(std::max<size_t>(length, 1));
  }
  return bad;
}

/// Why `line` is no UTF-8, with the bytes that make it so.
std::string NotUtf8(std::string_view line) {
  if (const std::string bad = BadBytes(line); !bad.empty()) {
    return "holds bytes that are not UTF-8: " + Printable(bad);
  }
  const Utf8Span odd = FirstNonTitleCharacter(line);
  return "holds bytes that are UTF-8 only as a character no title holds: " +
         Printable(line.substr(odd.offset, odd.length));
}

/// The lines that are no UTF-8 in a file that otherwise is: the whole file was read in one
/// encoding, and they are the faults. A file that reads as letters in its code page is that
/// code page throughout, whatever of it happens to be UTF-8 too.
void HintNotUtf8(const TitlesNotes& notes, std::vector<std::string>& hints) {
  if (!notes.encoding || notes.encoding->why != TitlesEncoding::Why::kFound) return;
  if (notes.not_utf8_lines.empty() || notes.not_utf8_lines.size() > kMostNotUtf8Lines) return;
  const CodePageId code_page = notes.encoding->code_page;
  if (code_page == Utf8) {
    for (const auto& [number, line] : notes.not_utf8_lines) {
      hints.push_back("line " + std::to_string(number) + " " + NotUtf8(line) + " in " +
                      Quoted(line) + "; the rest of the file is UTF-8, so it was read as UTF-8 " +
                      "and these bytes reach the deck as '?': save the file as UTF-8");
    }
    return;
  }
  if (!ReadThroughByteTable(code_page) || notes.encoding->reads_well || !notes.any_utf8) return;
  for (const auto& [number, line] : notes.not_utf8_lines) {
    hints.push_back("line " + std::to_string(number) + " " + NotUtf8(line) + " in " + Quoted(line) +
                    "; so the whole file was read in " + CodePageName(code_page) +
                    ", though its other lines are UTF-8: save the file as UTF-8");
  }
}

std::string Where(const RunTitle& title) {
  return (title.track == 0 ? std::string("the disc") : "track " + std::to_string(title.track)) +
         ", line " + std::to_string(title.line);
}

void HintNoPlainForm(const RunTitle& title, const std::string& line,
                     std::vector<std::string>& hints) {
  const auto lost = std::count(title.text.begin(), title.text.end(), '?') -
                    std::count(line.begin(), line.end(), '?');
  if (lost <= 0) return;
  hints.push_back(Where(title) + ": " + std::to_string(lost) +
                  (lost == 1 ? " character has" : " characters have") + " no plain form and reach" +
                  (lost == 1 ? "es" : "") + " the deck as '?' in " + Quoted(line) + ": write " +
                  (lost == 1 ? "it" : "them") + " in plain letters");
}

/// The start of what the deck gets of a long title, quoted.
std::string Beginning(std::string_view text) {
  constexpr size_t kShown = 30;
  return text.size() <= kShown ? Quoted(text) : Quoted(text.substr(0, kShown)) + "...";
}

/// A title cut for want of room: a line keeps 255 characters, and a title 255 in plain letters.
void HintCut(const RunTitle& title, std::vector<std::string>& hints) {
  constexpr size_t kRoom = 255;
  const std::string gets = ", and the deck gets " + Beginning(title.text) + " (" +
                           std::to_string(title.text.size()) + " characters): shorten the title";
  if (title.line_cut > 0) {
    hints.push_back(Where(title) + ": the line is " + std::to_string(kRoom + title.line_cut) +
                    " characters long and only its first 255 count: " +
                    std::to_string(title.line_cut) + " characters of the title are cut" + gets);
  }
  if (title.plain_cut > 0) {
    hints.push_back(Where(title) + ": the title is " + std::to_string(kRoom + title.plain_cut) +
                    " characters long in plain letters and a title holds 255: " +
                    std::to_string(title.plain_cut) + " characters are cut" + gets);
  }
}

/// The cure for a prefix that belongs to the title: a number of the line's own before it.
std::string Renumbered(int previous_track, const std::string& line) {
  // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on "literal" + std::string here.
  std::string renumbered = "\"";
  renumbered += std::to_string(previous_track + 1);
  renumbered += ") ";
  renumbered += Printable(line);
  renumbered += '"';
  return renumbered;
}

void HintPrefix(const RunTitle& title, const std::string& line, int previous_track, bool utf8,
                std::vector<std::string>& hints) {
  TitleLine parsed;
  if (!ParseTitleLine(line, parsed, utf8) || parsed.Track == 0) return;
  const size_t rest = line.size() - parsed.Title.size();
  const bool digit_follows = !parsed.Title.empty() && rest > 0 &&
                             (line[rest - 1] == ')' || line[rest - 1] == '.') &&
                             std::isdigit(static_cast<unsigned char>(parsed.Title[0]));
  const bool backwards = previous_track >= 0 && title.track < previous_track;
  if (!digit_follows && !backwards) return;
  std::string hint = "line " + std::to_string(title.line) + ": " + Quoted(line) +
                     " is read as track " + std::to_string(title.track) + " titled " +
                     Quoted(title.text);
  if (backwards) hint += ", after track " + std::to_string(previous_track);
  // "n." may be a title's own ("1. Allegro"), and so may a number a digit follows; "n)" without
  // one is a track number as written.
  const std::string prefix = TrimSpaces(std::string_view(line).substr(0, rest));
  const bool may_be_own = digit_follows || prefix.back() == '.';
  if (previous_track < 255 && may_be_own) {
    hint += "; if the number is part of the title, number the line: " +
            Renumbered(previous_track, line);
  } else if (previous_track < 255) {
    hint += "; to go on from track " + std::to_string(previous_track) + ", number the line " +
            Renumbered(previous_track, parsed.Title);
  }
  hints.push_back(hint);
}

}  // namespace

void TitlesNotesTaker::OnLine(int number, std::string_view line) {
  notes_.line_number = number;
  notes_.line = std::string(line);
  if (IsAscii(line)) return;
  if (ReadsAsUtf8(line, false)) {
    notes_.any_utf8 = true;
  } else if (notes_.not_utf8_lines.size() <= kMostNotUtf8Lines) {
    notes_.not_utf8_lines.emplace_back(number, std::string(line));
  }
}

void TitlesNotesTaker::OnTitleEnd(const RunTitle& title) {
  std::vector<std::string> hints;
  HintCut(title, hints);
  if (title.line == notes_.line_number) {
    // A file in any code page but the DOS ones reaches the lines as UTF-8.
    const bool utf8 = notes_.encoding && !ReadThroughByteTable(notes_.encoding->code_page);
    if (utf8) HintNoPlainForm(title, notes_.line, hints);
    HintPrefix(title, notes_.line, notes_.previous_track, utf8, hints);
  }
  notes_.previous_track = title.track;
  for (std::string& hint : hints) {
    if (notes_.title_hints.size() < TitlesNotes::kKeptHints) {
      notes_.title_hints.push_back(std::move(hint));
    } else {
      ++notes_.hints_dropped;
    }
  }
}

std::vector<std::string> TitleHints(const TitlesNotes& notes) {
  std::vector<std::string> hints;
  HintNotUtf8(notes, hints);
  hints.insert(hints.end(), notes.title_hints.begin(), notes.title_hints.end());
  if (notes.hints_dropped > 0) {
    hints.push_back("and " + std::to_string(notes.hints_dropped) + " more hints like these");
  }
  return hints;
}

}  // namespace corvane
