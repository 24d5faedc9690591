// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::web {

/// Who may talk to the server. A browser on another site can make a user's browser send
/// requests to it, and a name of the other site's that resolves to the server's address (DNS
/// rebinding) lets it read the answers: so every request must name the server in its Host
/// header by an address or one of the machine's own names, every request that changes anything
/// must come from the server's own page (its Origin), and a server open to a network takes only
/// requests that carry the token of the address it showed.
struct AccessRules {
  uint16_t port = 0;
  /// The address listened on; a wildcard (0.0.0.0, ::) takes any address in the Host header.
  std::string listen_host;
  /// Empty: no token needed (a loopback address).
  std::string token;
  /// Names besides addresses that the Host header may give, lower case: localhost and the
  /// machine's own (MachineNames).
  std::vector<std::string> names;
};

/// True for an address of the loopback network (127.0.0.0/8, ::1).
bool IsLoopback(const std::string& address);
/// True for 0.0.0.0 and ::.
bool IsWildcard(const std::string& address);

/// localhost, the machine's host name and that name in .local, lower case.
std::vector<std::string> MachineNames();

/// 128 random bits from the kernel, in hex.
std::string NewToken();

/// Whether the Host header `host` ("127.0.0.1:8440", "[::1]:8440", "localhost:8440") names this
/// server: its port, and its address, any address of a wildcard, or one of the names.
bool HostAllowed(const AccessRules& rules, std::string_view host);

/// Whether a request that changes something comes from the page of the server named by `host`
/// (checked with HostAllowed before): its Origin is "http://" and that host.
bool OriginAllowed(std::string_view origin, std::string_view host);

/// Whether `given` is the token, compared in constant time; always true when none is needed.
bool TokenMatches(const AccessRules& rules, std::string_view given);

/// The value of the cookie `name` in a Cookie header; empty when it has none.
std::string CookieValue(std::string_view header, std::string_view name);

}  // namespace corvane::web
