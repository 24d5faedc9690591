// SPDX-License-Identifier: MIT
#include "web/access.h"

#include <arpa/inet.h>
#include <sys/random.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>
#include <stdexcept>

namespace corvane::web {
namespace {

std::string Lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

bool IsAddress(const std::string& text) {
  std::array<unsigned char, sizeof(in6_addr)> buffer{};
  return inet_pton(AF_INET, text.c_str(), buffer.data()) == 1 ||
         inet_pton(AF_INET6, text.c_str(), buffer.data()) == 1;
}

/// The same address, whatever the form it is written in ("::1" and "0:0::1").
bool SameAddress(const std::string& a, const std::string& b) {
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
  char host[HOST_NAME_MAX + 1] = {};
  if (gethostname(host, sizeof host - 1) == 0 && host[0] != '\0') {
    names.push_back(Lower(host));
    names.push_back(Lower(host) + ".local");
  }
  return names;
}

std::string NewToken() {
  std::array<unsigned char, 16> bytes{};
  size_t got = 0;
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
  if (colon == std::string_view::npos || (bracket != std::string_view::npos && colon < bracket))
    return false;  // no port: port 80, which is never ours
  if (host.substr(colon + 1) != std::to_string(rules.port)) return false;
  std::string name = Lower(host.substr(0, colon));
  if (name.size() > 2 && name.front() == '[' && name.back() == ']') {
    name = name.substr(1, name.size() - 2);
    if (name.find(':') == std::string::npos) return false;  // brackets hold IPv6 only
  } else if (name.find(':') != std::string::npos) {
    return false;
  }
  if (IsAddress(name)) return IsWildcard(rules.listen_host) || SameAddress(name, rules.listen_host);
  return std::find(rules.names.begin(), rules.names.end(), name) != rules.names.end();
}

bool OriginAllowed(std::string_view origin, std::string_view host) {
  return !host.empty() && Lower(origin) == "http://" + Lower(host);
}

bool TokenMatches(const AccessRules& rules, std::string_view given) {
  if (rules.token.empty()) return true;
  if (given.size() != rules.token.size()) return false;
  unsigned char differ = 0;
  for (size_t i = 0; i < given.size(); ++i) {
    differ |= static_cast<unsigned char>(given[i] ^ rules.token[i]);
  }
  return differ == 0;
}

std::string CookieValue(std::string_view header, std::string_view name) {
  while (!header.empty()) {
    const size_t end = std::min(header.find(';'), header.size());
    std::string_view pair = header.substr(0, end);
    while (!pair.empty() && pair.front() == ' ') pair.remove_prefix(1);
    if (pair.size() > name.size() && pair.substr(0, name.size()) == name &&
        pair[name.size()] == '=') {
      return std::string(pair.substr(name.size() + 1));
    }
    header.remove_prefix(std::min(end + 1, header.size()));
  }
  return {};
}

}  // namespace corvane::web
