// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "driver/track_list.h"
#include "platform/transmitters.h"

namespace corvane {

/// What the command line's options change in the program's run. The defaults are the run the DOS
/// program makes: every title of the file, in the file's order.
struct RunOptions {
  /// --tracks: only the titles of these tracks are sent, each exactly as a whole run sends it, and
  /// then the closing stop; the console shows only them. An item that selects no title of the
  /// file is a usage error, found before the first code.
  std::optional<TrackList> tracks;
  /// --transmitter DEVICE: how the codes reach the deck, in place of the Transmitter setting,
  /// as typed: a value the setting takes (ParseTransmitterOption), else a usage error.
  std::optional<std::string> transmitter = std::nullopt;
};

/// The transmitter that --transmitter `value` names, as the Transmitter setting reads it; nullopt
/// with `error` saying what the option takes.
std::optional<TransmitterChoice> ParseTransmitterOption(std::string_view value, std::string& error);

}  // namespace corvane
