// SPDX-License-Identifier: MIT
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "driver/run_observer.h"

namespace corvane {

/// What a run tells of its titles file that the hints need: how it was read, its lines as read
/// (before the transliteration) and every title sent, in the order sent.
struct TitlesNotes {
  struct Title {
    int line = 0;
    int track = 0;
    /// What was typed: the title after the transliteration.
    std::string text;
  };
  std::optional<TitlesEncoding> encoding;
  std::map<int, std::string> lines;
  std::vector<Title> titles;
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
/// page that otherwise is UTF-8; then for each title in the order sent the characters of a
/// UTF-8 line without a plain form, and a number prefix that is likely the title's own text (a
/// digit right after it, as in "2.5 Miles Away", or a track number lower than the one before).
/// Plain ASCII: other bytes are written \xNN.
std::vector<std::string> TitleHints(const TitlesNotes& notes);

}  // namespace corvane
