// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>

#include "charset/code_page.h"
#include "remote/transmitter_settings.h"

namespace corvane {

/// How the codes are timed: as the DOS program times them (three frames each, the delays of
/// the settings), or as fast as the deck's profile allows.
enum SendTiming : uint8_t {
  TimingDos = 0,
  TimingDeck = 1,
};

/// The settings of one run, with their defaults; "Corvane.ini" only overrides. The field names
/// are the keys of the settings file. Delays are in milliseconds, 0 meaning no wait. The
/// transmitter's own (PortLPT, CommandDelay, Transmitter, IrCarrier) sit in the base, below the
/// parts that read them.
struct Settings : TransmitterSettings {
  uint8_t CSCodePage = Win1250;         ///< code page of the song-titles file
  bool UseKeybRemoteCodes = true;       ///< keyboard codes (true) or the deck's character keys
  uint16_t StopDelay = 0;               ///< after each StopCode
  uint16_t SelectTrackDelay = 0;        ///< after the track-number keys, before AfterTrackCode
  uint16_t SetNameModeDelay = 250;      ///< after the NameModeCode that opens the name entry
  uint16_t ReSetNameModeDelay = 0;      ///< after the NameModeCode that closes it
  uint16_t ChangeTitleModeDelay = 860;  ///< after each TitleModeCode and NumberModeCode
  /// The deck's profile: its name, or a profile file's path, as written; empty for the deck the
  /// DOS program was written for.
  std::string Deck;
  uint8_t Timing = TimingDos;  ///< a SendTiming

  friend bool operator==(const Settings&, const Settings&) = default;
};

}  // namespace corvane
