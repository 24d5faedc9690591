// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "driver/calibration.h"
#include "platform/dos.h"

namespace corvane {

/// The calibration's questions on `out` (standard error) and their answers from the program's
/// keyboard, a line each: the characters as typed (Backspace takes the last back), Enter ends the
/// answer and Esc asks for the step again; keys typed before a question shows are dropped. Esc also
/// stops a test title that is going out. A Ctrl-C stops the program as everywhere, through the
/// platform that puts the terminal back.
class TerminalAnswerer final : public CalibrationAnswerer {
 public:
  TerminalAnswerer(Dos& dos, std::ostream& out) : dos_(dos), out_(out) {}

  void Tell(const std::string& text) override;
  std::optional<std::string> Ask(const CalibrationQuestion& question,
                                 const std::string& again) override;
  bool StopAsked() override;
  void Found(const std::string& profile) override { profile_ = profile; }

  /// The profile the calibration found; nullopt until it is done.
  const std::optional<std::string>& profile() const { return profile_; }

 private:
  /// One line typed at the keyboard; nullopt for Esc.
  std::optional<std::string> ReadAnswer();

  Dos& dos_;
  std::ostream& out_;
  std::optional<std::string> profile_;
};

}  // namespace corvane
