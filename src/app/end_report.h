// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "driver/run_observer.h"
#include "driver/run_options.h"

namespace corvane {

/// The lines on stderr at the end of a run that sends: how it ended (done, stopped by Esc at a
/// title's character with the deck's name entry left open, by Ctrl-C, a signal or an error, or
/// before its first code, when nothing was sent), the titles that may be wrong on the deck and
/// that they must be cleared there first, and the command that sends again what was not sent and
/// what may be wrong, through the same transmitter.
class EndReport final : public RunObserver {
 public:
  /// `planned` are the tracks of the titles the run sends, in the order it sends them (the
  /// preview's); `file` is the name of the titles file, `tracks` the run's --tracks, if any.
  /// With `err_is_console`, stderr shares its terminal with the console, so a report after a
  /// console line left unfinished starts on a line of its own. `options` are the run's options
  /// that the command repeats before --tracks (those that chose the transmitter).
  EndReport(std::ostream& err, std::vector<int> planned, std::string file,
            std::optional<TrackList> tracks, bool err_is_console = false,
            std::vector<std::string> options = {});

  /// A title whose codes may have reached the deck other than sent: named at the end, and sent
  /// again by the command.
  void MayBeWrong(int track) { doubtful_.insert(track); }
  /// Speaks to corvane-web's page: a stop is the page's (its Stop button, or Esc there), and the
  /// page's buttons send the rest again, so no command is given.
  void SpeakToAPage() { page_ = true; }

  void OnTitleStart(const RunTitle& title) override;
  void OnCharacter(const RunTitle& title, size_t index) override;
  void OnCode(const SentCode& code) override;
  void OnTitleEnd(const RunTitle& title) override;
  void OnRunEnd(const RunEnd& end) override;

 private:
  std::string HowItEnded(const RunEnd& end) const;
  /// "corvane --tracks LIST FILE" for the titles not sent and those that may be wrong; empty
  /// when there are none.
  std::string SendAgain() const;

  std::ostream& err_;
  bool page_ = false;
  std::vector<int> planned_;
  std::string file_;
  std::optional<TrackList> tracks_;
  bool err_is_console_;
  std::vector<std::string> options_;
  std::set<int> doubtful_;
  bool sent_ = false;      ///< a code went out
  bool in_doubt_ = false;  ///< the code the run ended at may or may not have gone out
  size_t titles_done_ = 0;
  /// The title in progress, and its character last echoed (0-based).
  std::optional<int> current_track_;
  std::string current_text_;
  std::optional<size_t> character_;
  bool character_sent_ = false;  ///< a code of that character went out
};

/// `word` as one shell word: as it is when it needs no quoting, else in single quotes.
std::string ShellWord(const std::string& word);

}  // namespace corvane
