// SPDX-License-Identifier: MIT
#include "transmit/network_address.h"

#include <cctype>

namespace corvane {

namespace {

// Parses and prints host and port settings. ParseNetworkAddress splits the text by its brackets or
// first colon, checks the host's characters with one of the predicates here, and lets PortOf read
// the port. NetworkAddressText goes the other way, leaving out the default port.
bool IsNameChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_';
}

/// An IPv6 address's characters, and the '%' of its zone with the zone's name.
bool IsBracketedChar(char c) {
  return std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.' || c == '%' ||
         IsNameChar(c);
}

template <typename Pred>
bool AllOf(std::string_view text, Pred pred) {
  // True for empty text, so the parser has to check for an empty host itself.
  for (char c : text) {
    if (!pred(c)) return false;
  }
  return true;
}

std::optional<uint16_t> PortOf(std::string_view text) {
  // Five digits at most keep the sum below 100000, so it cannot overflow before the range check.
  if (text.empty() || text.size() > 5) return std::nullopt;
  uint32_t port = 0;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    port = port * 10 + static_cast<uint32_t>(c - '0');
  }
  if (port == 0 || port > 65535) return std::nullopt;
  return static_cast<uint16_t>(port);
}

}  // namespace

std::optional<NetworkAddress> ParseNetworkAddress(std::string_view text, uint16_t default_port) {
  std::string_view host = text;
  std::string_view port;
  if (text.starts_with('[')) {
    const size_t close = text.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    // For "[::1]:9" the bracket closes at index 4, so the host is the 3 characters from index 1
    // and the rest is ":9".
    host = text.substr(1, close - 1);
    const std::string_view rest = text.substr(close + 1);
    if (!rest.empty() && !rest.starts_with(':')) return std::nullopt;
    if (!rest.empty()) port = rest.substr(1);
    // A lone colon would leave the port empty, which further down means the default port.
    if (rest == ":" || !AllOf(host, IsBracketedChar)) return std::nullopt;
  } else {
    const size_t colon = text.find(':');
    // Splits at the first colon, so "host:1:2" yields the port "1:2", which PortOf refuses.
    if (colon != std::string_view::npos) {
      host = text.substr(0, colon);
      port = text.substr(colon + 1);
      if (port.empty()) return std::nullopt;
    }
    if (!AllOf(host, IsNameChar)) return std::nullopt;
  }
  if (host.empty()) return std::nullopt;
  NetworkAddress address{std::string(host), default_port};
  if (!port.empty()) {
    const std::optional<uint16_t> number = PortOf(port);
    if (!number) return std::nullopt;
    address.port = *number;
  }
  return address;
}

std::string NetworkAddressText(const NetworkAddress& address, uint16_t default_port) {
  std::string text;
  if (address.host.find(':') == std::string::npos) {
    text = address.host;
  } else {
    text.append("[").append(address.host).append("]");
  }
  if (address.port != default_port) text.append(":").append(std::to_string(address.port));
  return text;
}

}  // namespace corvane
