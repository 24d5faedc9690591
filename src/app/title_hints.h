// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "driver/run_observer.h"

namespace corvane {

/// What a run tells of its titles file that the hints need, gathered as the run goes and bounded
/// whatever the length of the file: how it was read, the lines that are not UTF-8 (the first few:
/// more are no UTF-8 file with a few faults), the line last read, and the hints on the titles sent
/// so far (the first kKeptHints, the rest only counted).
struct TitlesNotes {
  static constexpr size_t kKeptHints = 100;

  std::optional<TitlesEncoding> encoding;
  /// Whether a line that is not plain ASCII reads as UTF-8.
  bool any_utf8 = false;
  /// The lines that are neither ASCII nor UTF-8, by number: at most one more than are told.
  std::vector<std::pair<int, std::string>> not_utf8_lines;
  /// The line last read, as read (before the transliteration), and its number.
  int line_number = 0;
  std::string line;
  /// The track of the title sent last; -1 before the first.
  int previous_track = -1;
  std::vector<std::string> title_hints;
  int64_t hints_dropped = 0;
};

/// Takes the notes from a run.
class TitlesNotesTaker final : public RunObserver {
 public:
  explicit TitlesNotesTaker(TitlesNotes& notes) : notes_(notes) {}
  void OnEncoding(const TitlesEncoding& encoding) override { notes_.encoding = encoding; }
  void OnLine(int number, std::string_view line) override;
  void OnTitleEnd(const RunTitle& title) override;

 private:
  TitlesNotes& notes_;
};

/// What a user should look at before a real run, each with its line number, what it was read as
/// and what to do, in this order: the lines that are not UTF-8 in a file read in the default code
/// page that otherwise is UTF-8; then for each title in the order sent what was cut of it (of a
/// line beyond its 255 characters, of the plain letters beyond the 255 a title holds), the
/// characters of a UTF-8 line without a plain form, and a number prefix that is likely the
/// title's own text (a digit right after it, as in "2.5 Miles Away", or a track number lower
/// than the one before).
/// Plain ASCII: other bytes are written \xNN.
std::vector<std::string> TitleHints(const TitlesNotes& notes);

}  // namespace corvane
