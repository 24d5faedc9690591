// SPDX-License-Identifier: MIT
#include "web/access.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/random.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>
#include <stdexcept>

namespace corvane::web {
namespace {

// Decides whether a web request may be answered, and finds the names and addresses under which
// this machine can be reached. The checks look at the Host, the Origin, the browser's fetch
// metadata and the token, each on its own and without shared state; what they allow comes from
// their arguments and the AccessRules. Addresses are compared in binary form and names in lower
// case, so spelling does not matter.
std::string Lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

bool IsAddress(const std::string& text) {
  // Sized for IPv6, the larger of the two; only the verdict is used, not the bytes.
  std::array<unsigned char, sizeof(in6_addr)> buffer{};
  return inet_pton(AF_INET, text.c_str(), buffer.data()) == 1 ||
         inet_pton(AF_INET6, text.c_str(), buffer.data()) == 1;
}

/// The same address, whatever the form it is written in ("::1" and "0:0::1").
bool SameAddress(const std::string& a, const std::string& b) {
  // Zeroed, because an IPv4 address fills only the first 4 of the 16 bytes and the comparison
  // covers them all.
  std::array<unsigned char, sizeof(in6_addr)> x{}, y{};
  for (int family : {AF_INET, AF_INET6}) {
    if (inet_pton(family, a.c_str(), x.data()) == 1 && inet_pton(family, b.c_str(), y.data()) == 1)
      return x == y;
  }
  return false;
}

}  // namespace

bool IsLoopback(const std::string& address) {
  in_addr v4{};
  if (inet_pton(AF_INET, address.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  return inet_pton(AF_INET6, address.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

bool IsWildcard(const std::string& address) {
  return SameAddress(address, "0.0.0.0") || SameAddress(address, "::");
}

std::vector<std::string> MachineNames() {
  std::vector<std::string> names{"localhost"};
  // gethostname need not terminate a name it cuts short; the spare zeroed byte does.
  char host[HOST_NAME_MAX + 1] = {};
  if (gethostname(host, sizeof host - 1) == 0 && host[0] != '\0') {
    names.push_back(Lower(host));
    names.push_back(Lower(host) + ".local");
  }
  return names;
}

std::vector<std::string> MachineAddresses(const std::string& wildcard) {
  const int family = wildcard.find(':') != std::string::npos ? AF_INET6 : AF_INET;
  std::vector<std::string> network, loopback;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) == 0) {
    for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
      // An interface without an address has a null ifa_addr.
      if (!entry->ifa_addr || entry->ifa_addr->sa_family != family) continue;
      char text[INET6_ADDRSTRLEN] = {};
      const void* address =
          family == AF_INET
              ? static_cast<const void*>(
                    &reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr)
              : static_cast<const void*>(
                    &reinterpret_cast<const sockaddr_in6*>(entry->ifa_addr)->sin6_addr);
      // A link-local address works only with its interface's scope, which inet_ntop does not
      // write.
      if (family == AF_INET6 && IN6_IS_ADDR_LINKLOCAL(static_cast<const in6_addr*>(address)))
        continue;
      if (!inet_ntop(family, address, text, sizeof text)) continue;
      (IsLoopback(text) ? loopback : network).push_back(text);
    }
    freeifaddrs(list);
  }
  // Also reached when getifaddrs fails, so the result is never empty. Loopback addresses go last,
  // after those the network can reach.
  if (loopback.empty()) loopback.push_back(family == AF_INET ? "127.0.0.1" : "::1");
  network.insert(network.end(), loopback.begin(), loopback.end());
  return network;
}

std::string NewToken() {
  std::array<unsigned char, 16> bytes{};
  size_t got = 0;
  // getrandom may return fewer bytes than asked for, so the loop goes on until all 16 are there;
  // they become 32 hex digits.
  while (got < bytes.size()) {
    const ssize_t n = getrandom(bytes.data() + got, bytes.size() - got, 0);
    if (n < 0) throw std::runtime_error("no random bytes for the token");
    got += static_cast<size_t>(n);
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string token;
  for (unsigned char b : bytes) {
    token += kHex[b >> 4];
    token += kHex[b & 15];
  }
  return token;
}

bool HostAllowed(const AccessRules& rules, std::string_view host) {
  const size_t colon = host.rfind(':');
  const size_t bracket = host.rfind(']');
  // In "[::1]" the last colon lies inside the brackets and is no port separator; in "[::1]:8080"
  // it follows them.
  if (colon == std::string_view::npos || (bracket != std::string_view::npos && colon < bracket))
    return false;  // no port: port 80, which is never ours
  // Compared as text, so a port written with a leading zero does not match.
  if (host.substr(colon + 1) != std::to_string(rules.port)) return false;
  std::string name = Lower(host.substr(0, colon));
  if (name.size() > 2 && name.front() == '[' && name.back() == ']') {
    name = name.substr(1, name.size() - 2);
    if (name.find(':') == std::string::npos) return false;  // brackets hold IPv6 only
  } else if (name.find(':') != std::string::npos) {
    return false;
  }
  // An address as the name passes if the server listens on every address, or on this very one.
  if (IsAddress(name)) return IsWildcard(rules.listen_host) || SameAddress(name, rules.listen_host);
  if (IsLoopback(rules.listen_host)) return name == "localhost";
  // `name` is in lower case by now, so the entries of rules.names must be too.
  return std::find(rules.names.begin(), rules.names.end(), name) != rules.names.end();
}

bool OriginAllowed(std::string_view origin, std::string_view host) {
  return !host.empty() && Lower(origin) == "http://" + Lower(host);
}

bool FetchAllowed(std::string_view site, std::string_view mode, bool page) {
  // An empty site means that the client sent no such header. A link from another site may open a
  // page, but not fetch anything else.
  return site.empty() || site == "same-origin" || (page && mode == "navigate");
}

bool TokenMatches(const AccessRules& rules, std::string_view given) {
  // Without this, an empty token in the rules would match an empty one given.
  if (rules.token.empty()) return false;
  if (given.size() != rules.token.size()) return false;
  // Differences are collected instead of returning at the first, so the time taken does not tell
  // how many leading characters were right.
  unsigned char differ = 0;
  for (size_t i = 0; i < given.size(); ++i) {
    differ |= static_cast<unsigned char>(given[i] ^ rules.token[i]);
  }
  return differ == 0;
}

}  // namespace corvane::web
