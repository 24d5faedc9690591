// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>

#include "transmit/transmitters.h"

namespace corvane {

/// The settings the transmitter reads, with their defaults; the run's settings record holds
/// them among the others, under the same names (the keys of the settings file). The transmitter
/// keeps a reference to the record and reads each field anew where it needs it.
struct TransmitterSettings {
  uint16_t PortLPT = 0x378;    ///< I/O address of the parallel port's data register
  uint16_t CommandDelay = 65;  ///< milliseconds before every code, 0 meaning no wait
  /// How the codes reach the deck: a transmitter of the table, its row and its device, read
  /// once from the settings file or --transmitter ("parport", the parallel port at PortLPT, the
  /// default; "lirc", or a LIRC device's path as written, case kept).
  TransmitterChoice Transmitter = TransmitterChoiceOf(kTransmitters[0]);
  uint16_t IrCarrier = 40000;  ///< Hz, the carrier of an infrared transmitter; 0 unmodulated
  /// Where "broadlink" alone looks for the Broadlink device, "HOST" or "HOST:PORT" as written:
  /// the limited broadcast address reaches every device of the network the computer is on.
  std::string BroadlinkDiscovery = "255.255.255.255";
  /// The user and password a Tasmota device's web commands are given, as written; an empty
  /// password gives none, for a device without one. Never shown in the clear.
  std::string TasmotaUser = "admin";
  std::string TasmotaPassword;
  /// The user and password an MQTT IR gateway's broker is given, as written; an empty user gives
  /// none, for a broker that takes anyone. Never shown in the clear. MqttTls 1 reaches the broker
  /// through TLS, its certificate checked against the system's authorities.
  std::string MqttUser;
  std::string MqttPassword;
  uint16_t MqttTls = 0;

  friend bool operator==(const TransmitterSettings&, const TransmitterSettings&) = default;
};

}  // namespace corvane
