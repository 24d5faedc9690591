// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "driver/run_observer.h"

namespace corvane {

/// Tells the user on `err` of every code the line damaged, by its title and character: a lost
/// code sent again, one lost however often it was sent, a doubtful one with what the deck may
/// have done instead and what the program does about it (a doubt that does no harm, such as a
/// stop key taken twice, is not told). A line about a title waits for the end of the title's
/// console line, so it never cuts the console's echo when both go to one terminal; a line about
/// the closing stop comes at once. Collects the titles to check on the deck: each whose damage
/// nothing mended, and, when the deck's state was unsure as its name entry opened, every title
/// the deck may have written instead (the disc title, the track it was at, a track key it may
/// have taken instead).
class DamageNotices final : public RunObserver {
 public:
  explicit DamageNotices(std::ostream& err) : err_(err) {}

  void OnTitleStart(const RunTitle& title) override;
  void OnCode(const SentCode& code) override;
  void OnTitleEnd(const RunTitle& title) override;
  void OnRunEnd(const RunEnd& end) override;

  const std::vector<TitleToCheck>& titles_to_check() const { return to_check_; }

 private:
  void Flush();
  void Check(const TitleToCheck& title);
  void MayHaveGoneElsewhere(const SentCode& code);

  std::ostream& err_;
  /// Codes told so far: the number of the next one in the run, less one.
  int codes_ = 0;
  std::vector<std::string> pending_;
  std::vector<TitleToCheck> to_check_;
  /// The title in progress, and the one sent before it.
  TitleToCheck current_;
  std::optional<TitleToCheck> previous_;
};

/// The stderr lines for one damaged code, which is the `number`-th of the run; empty when
/// `code.damage` is nullptr.
std::vector<std::string> DamageLines(const SentCode& code, int number);

}  // namespace corvane
