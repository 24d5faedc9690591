// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace corvane {

/// A device on the network as a setting names it: "HOST" or "HOST:PORT", where HOST is a name
/// ("blaster.local"), an IPv4 address, or an IPv6 address in brackets ("[fe80::1%wlan0]:80").
/// The name is looked up only when the device is opened.
struct NetworkAddress {
  std::string host;  ///< without the brackets of an IPv6 address
  uint16_t port = 0;

  friend bool operator==(const NetworkAddress&, const NetworkAddress&) = default;
};

/// The address `text` names, its port `default_port` when it names none; nullopt for an empty
/// host, a character no host name or address has (so that nothing else reaches the resolver or a
/// message), or a port that is not a number from 1 to 65535.
std::optional<NetworkAddress> ParseNetworkAddress(std::string_view text, uint16_t default_port);

/// The address as a setting would name it, its port left out when it is `default_port`:
/// "192.168.1.5", "127.0.0.1:8080", "[::1]:8080".
std::string NetworkAddressText(const NetworkAddress& address, uint16_t default_port);

}  // namespace corvane
