// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::web {

/// Who may talk to the server. A browser on another site can make a user's browser send
/// requests to it, and a name of the other site's that resolves to the server's address (DNS
/// rebinding) lets it read the answers, and any other user of the machine or the network can
/// reach it: so every request must name the server in its Host header by an address or one of
/// the machine's own names, must not come from another site (Sec-Fetch-Site, Origin), every
/// request that changes anything must come from the server's own page (its Origin), and every
/// request of the API must carry the token of the address the server showed.
struct AccessRules {
  uint16_t port = 0;
  /// The address listened on; a wildcard (0.0.0.0, ::) takes any address in the Host header.
  std::string listen_host;
  /// What every request of the API must carry; nothing matches an empty one.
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

/// The machine's own addresses of the family of the wildcard `wildcard` (0.0.0.0 or ::), those
/// of its networks first and the loopback address last; IPv6 link-local addresses, which need
/// a zone to be reached, are left out.
std::vector<std::string> MachineAddresses(const std::string& wildcard);

/// 128 random bits from the kernel, in hex.
std::string NewToken();

/// Whether the Host header `host` ("127.0.0.1:8440", "[::1]:8440", "localhost:8440") names this
/// server: its port, and its address, any address of a wildcard, or one of the names. A
/// loopback listener answers to "localhost" only among the names: the others lead to the
/// machine's network addresses, and a .local name is anyone's to announce on the network.
bool HostAllowed(const AccessRules& rules, std::string_view host);

/// Whether a request that changes something comes from the page of the server named by `host`
/// (checked with HostAllowed before): its Origin is "http://" and that host.
bool OriginAllowed(std::string_view origin, std::string_view host);

/// Whether a request may be answered, by what the browser says of where it comes from (its
/// Sec-Fetch-Site and Sec-Fetch-Mode headers): the page's own requests are "same-origin"; a
/// navigation to the page itself (`page`) may come from anywhere, an address typed or a link;
/// nothing else may come from another site, not even from this host at another port
/// ("same-site"), so that no other page can hold the server's event streams or read it. A
/// request that says nothing (a browser too old, a program) is held by the Origin and the token.
bool FetchAllowed(std::string_view site, std::string_view mode, bool page);

/// Whether `given` is the token, compared in constant time; never when there is none.
bool TokenMatches(const AccessRules& rules, std::string_view given);

}  // namespace corvane::web
