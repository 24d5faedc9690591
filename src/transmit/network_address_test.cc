// SPDX-License-Identifier: MIT
#include "transmit/network_address.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

// Runs a table of settings through ParseNetworkAddress with 80 as the default port, then prints
// each accepted one with NetworkAddressText. The accepted rows cover names, IPv4 and bracketed
// IPv6; the refused ones cover empty hosts, bad ports, unbalanced brackets and forbidden
// characters.
TEST(NetworkAddressTest, AHostWithOrWithoutItsPortAndNothingElse) {
  struct Case {
    std::string_view text;
    std::optional<NetworkAddress> address;
    std::string_view shown;  // as NetworkAddressText gives it back
  } const cases[] = {
      {"192.168.1.5", NetworkAddress{"192.168.1.5", 80}, "192.168.1.5"},
      {"127.0.0.1:8080", NetworkAddress{"127.0.0.1", 8080}, "127.0.0.1:8080"},
      {"blaster.local:80", NetworkAddress{"blaster.local", 80}, "blaster.local"},
      {"[::1]:9", NetworkAddress{"::1", 9}, "[::1]:9"},
      {"[fe80::1%wlan0]", NetworkAddress{"fe80::1%wlan0", 80}, "[fe80::1%wlan0]"},
      {"", std::nullopt, ""},
      {":80", std::nullopt, ""},
      {"host:", std::nullopt, ""},
      {"host:0", std::nullopt, ""},
      {"host:65536", std::nullopt, ""},
      {"host:80x", std::nullopt, ""},
      {"host:1:2", std::nullopt, ""},
      {"[::1", std::nullopt, ""},
      {"[::1]x", std::nullopt, ""},
      // Nothing that is no host name reaches the resolver or a message.
      {"deck remote", std::nullopt, ""},
      {"a/b", std::nullopt, ""},
      {"evil\x1b]0;x\x07", std::nullopt, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    const std::optional<NetworkAddress> got = ParseNetworkAddress(c.text, 80);
    EXPECT_EQ(got, c.address);
    // Refused rows have nothing to print. "blaster.local:80" comes back without its port, because
    // 80 is the default passed to both calls.
    if (got) {
      EXPECT_EQ(NetworkAddressText(*got, 80), c.shown);
    }
  }
}

}  // namespace
}  // namespace corvane
