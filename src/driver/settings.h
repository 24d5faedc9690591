#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "charset/code_page.h"

namespace corvane {

/// The Transmitter words: the parallel port, and the first kernel infrared transmitter.
inline constexpr std::string_view kParallelPortTransmitter = "parport";
inline constexpr std::string_view kLircTransmitter = "lirc";

/// The settings of one run, with their defaults; "Corvane.ini" only overrides. The field names
/// are the keys of the settings file. Delays are in milliseconds, 0 meaning no wait.
struct Settings {
  uint8_t CSCodePage = Win1250;         ///< code page of the song-titles file
  uint16_t PortLPT = 0x378;             ///< I/O address of the parallel port's data register
  bool UseKeybRemoteCodes = true;       ///< keyboard codes (true) or the deck's character keys
  uint16_t CommandDelay = 65;           ///< before every code
  uint16_t StopDelay = 0;               ///< after each StopCode
  uint16_t SelectTrackDelay = 0;        ///< after the track-number keys, before AfterTrackCode
  uint16_t SetNameModeDelay = 250;      ///< after the NameModeCode that opens the name entry
  uint16_t ReSetNameModeDelay = 0;      ///< after the NameModeCode that closes it
  uint16_t ChangeTitleModeDelay = 860;  ///< after each TitleModeCode and NumberModeCode
  /// How the codes reach the deck: "parport", the parallel port at PortLPT, or the path of a
  /// kernel infrared transmitter ("lirc" is short for /dev/lirc0). As written, case kept.
  std::string Transmitter{kParallelPortTransmitter};
  uint16_t IrCarrier = 40000;  ///< Hz, of an infrared transmitter; 0 sends unmodulated

  friend bool operator==(const Settings&, const Settings&) = default;
};

}  // namespace corvane
