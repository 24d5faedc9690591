// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "remote/code_output.h"

namespace corvane {

/// One question of the calibration, after the step's test title went out.
struct CalibrationQuestion {
  enum class Kind {
    kTrack,    ///< which track the test titles may overwrite
    kDisplay,  ///< what the deck's display shows of the test title just sent
    kStopped,  ///< the step was stopped while it went out: any answer sends it again
  };
  Kind kind = Kind::kDisplay;
  /// "Step 2 of 4: the pause between two keys"
  std::string step;
  /// What was sent and what to answer.
  std::string ask;
  /// The forms an answer takes, each with what it means.
  std::vector<std::string> forms;
};

/// Who answers the calibration's questions: the user at the terminal, or a virtual deck's display.
class CalibrationAnswerer {
 public:
  virtual ~CalibrationAnswerer() = default;
  /// Says what the calibration does, one paragraph.
  virtual void Tell(const std::string& text) = 0;
  /// The answer to `question`, or nullopt for the step again (Esc). `again`, when not empty,
  /// says why the answer before cannot be right.
  virtual std::optional<std::string> Ask(const CalibrationQuestion& question,
                                         const std::string& again) = 0;
  /// Polled between the codes of a test title: true when the user asked to stop it (Esc).
  virtual bool StopAsked() = 0;
  /// The calibration is done: the profile it found, as the file's text.
  virtual void Found(const std::string& profile) = 0;
};

/// Finds what a deck takes by sending it test titles, one step at a time, on a scratch track the
/// answerer names, and asking what its display shows: the ways of typing and the frames a press
/// needs (a letter sent with 1 to 5 frames, each way), the shortest pause between two keys
/// (digits after shrinking pauses), the longest title, and what becomes of each group of
/// characters. Each step goes out again, as often as asked; an answer that no deck can give is
/// asked again, with the reason. Returns the profile's file text. A Ctrl-Break or a termination
/// stops the program, as everywhere.
std::string Calibrate(Dos& dos, CodeOutput& out, CalibrationAnswerer& answerer);

}  // namespace corvane
