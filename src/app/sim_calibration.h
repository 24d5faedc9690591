// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "app/sim_run.h"
#include "deck/deck_profile.h"

namespace corvane {

/// What a calibration against a virtual deck came to.
struct SimCalibration {
  int exit_code = 0;
  /// The profile found, as the file's text; nullopt when the run ended otherwise.
  std::optional<std::string> profile;
  /// Why the calibration could not read the deck's display, when it could not.
  std::string unreadable;
  /// The settings as the program read them: what a real calibration sends with.
  Settings settings;
};

/// Runs corvane's calibration on the simulated PC against a virtual deck that plays `truth`,
/// answering every question from the deck's display as a user would read it (the scratch track
/// is track 1). The questions and answers go to `dialogue` as the terminal shows them; the
/// program's messages to `err`. A display that the calibration cannot read ends it, never with a
/// profile.
/// `options` are the command line's (--transmitter).
SimCalibration CalibrateOnVirtualDeck(const deck::DeckProfile& truth, std::ostream& dialogue,
                                      std::ostream& err, const SimSetup& setup = {},
                                      const RunOptions& options = {});

}  // namespace corvane
