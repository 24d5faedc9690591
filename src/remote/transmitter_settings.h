// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace corvane {

/// The Transmitter words: the parallel port, and the first kernel infrared transmitter.
inline constexpr std::string_view kParallelPortTransmitter = "parport";
inline constexpr std::string_view kLircTransmitter = "lirc";

/// The settings the transmitter reads, with their defaults; the run's settings record holds
/// them among the others, under the same names (the keys of the settings file). The transmitter
/// keeps a reference to the record and reads each field anew where it needs it.
struct TransmitterSettings {
  uint16_t PortLPT = 0x378;    ///< I/O address of the parallel port's data register
  uint16_t CommandDelay = 65;  ///< milliseconds before every code, 0 meaning no wait
  /// How the codes reach the deck: "parport", the parallel port at PortLPT, or the path of a
  /// kernel infrared transmitter ("lirc" is short for /dev/lirc0), as written, case kept.
  std::string Transmitter{kParallelPortTransmitter};
  uint16_t IrCarrier = 40000;  ///< Hz, the carrier of an infrared transmitter; 0 unmodulated

  friend bool operator==(const TransmitterSettings&, const TransmitterSettings&) = default;
};

}  // namespace corvane
