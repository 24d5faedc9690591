// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "driver/track_list.h"
#include "transmit/transmitters.h"

namespace corvane {

class CalibrationAnswerer;

/// A transmitter as an option names it: the choice, read once where the option is read, and the
/// value as typed, which the command that sends again repeats ("LIRC").
struct TypedTransmitter {
  TransmitterChoice choice;
  std::string typed;

  friend bool operator==(const TypedTransmitter&, const TypedTransmitter&) = default;
};

/// What the command line's options change in the program's run. The defaults are the run the DOS
/// program makes: every title of the file, in the file's order.
struct RunOptions {
  /// --tracks: only the titles of these tracks are sent, each exactly as a whole run sends it, and
  /// then the closing stop; the console shows only them. An item that selects no title of the
  /// file is a usage error, found before the first code.
  std::optional<TrackList> tracks = std::nullopt;
  /// --transmitter DEVICE: how the codes reach the deck, in place of the Transmitter setting: a
  /// value the setting takes (ParseTransmitterOption), else a usage error where it is read.
  std::optional<TypedTransmitter> transmitter = std::nullopt;
  /// --print-settings: the settings in force and where each came from, in place of the run.
  /// Without it the program's arguments are the DOS program's: one is the titles file, whatever
  /// its name, and none or more than one gets the usage text.
  bool print_settings = false;
  /// --deck NAME|FILE: the deck's profile, in place of the Deck setting, as typed.
  std::optional<std::string> deck = std::nullopt;
  /// --timing dos|deck: in place of the Timing setting (a SendTiming).
  std::optional<uint8_t> timing = std::nullopt;
  /// --list-decks: the profiles that --deck NAME chooses, in place of the run; the programs list
  /// them before any run.
  bool list_decks = false;
  /// Where the profiles installed with the programs are, looked in after the user's own.
  std::vector<std::string> deck_folders = {};
  /// --calibrate: the program reads its settings, opens its transmitter and runs the calibration
  /// with this answerer (who is told the profile found) in place of sending titles.
  CalibrationAnswerer* calibrate = nullptr;
};

/// The transmitter that --transmitter `value` names, as the Transmitter setting reads it; nullopt
/// with `error` saying what the option takes ("not parport, lirc ..."). The one reading of every
/// --transmitter.
std::optional<TypedTransmitter> ParseTransmitterOption(std::string_view value, std::string& error);

}  // namespace corvane
