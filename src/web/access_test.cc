// SPDX-License-Identifier: MIT
#include "web/access.h"

#include <gtest/gtest.h>

namespace corvane::web {
namespace {

// Checks the access rules against tables of good and bad input. One test sends each Host value
// through HostAllowed twice, for a loopback listener and for a wildcard one with the same port and
// names, so a row shows where the two differ. The other covers origins, tokens and address kinds.
// NewToken and MachineAddresses use the real machine, so only length, inequality and the last
// address are compared.
TEST(AccessTest, TheHostHeaderMustNameThisServer) {
  const AccessRules loopback{8440, "127.0.0.1", "", {"localhost", "pi", "pi.local"}};
  const AccessRules any{8440, "0.0.0.0", "", {"localhost", "pi", "pi.local"}};
  for (const auto& [host, on_loopback, on_any] : std::vector<std::tuple<std::string, bool, bool>>{
           {"127.0.0.1:8440", true, true},
           {"localhost:8440", true, true},
           {"LocalHost:8440", true, true},
           {"pi.local:8440", false, true},  // anyone may announce it on the network
           {"pi:8440", false, true},
           {"192.168.1.5:8440", false, true},
           {"[::1]:8440", false, true},
           {"127.0.0.1:8441", false, false},
           {"127.0.0.1", false, false},
           {"evil.example:8440", false, false},  // a name of another's that points here
           {"localhost.evil.example:8440", false, false},
           {"[localhost]:8440", false, false},
           {"::1:8440", false, false},
           {"", false, false}}) {
    EXPECT_EQ(HostAllowed(loopback, host), on_loopback) << host;
    EXPECT_EQ(HostAllowed(any, host), on_any) << host;
  }
}

TEST(AccessTest, OriginTokenAndAddresses) {
  EXPECT_TRUE(OriginAllowed("http://127.0.0.1:8440", "127.0.0.1:8440"));
  EXPECT_FALSE(OriginAllowed("", "127.0.0.1:8440"));
  EXPECT_FALSE(OriginAllowed("null", "127.0.0.1:8440"));
  EXPECT_FALSE(OriginAllowed("http://evil.example", "127.0.0.1:8440"));
  // Host and port are right here; the scheme alone is enough to refuse it.
  EXPECT_FALSE(OriginAllowed("https://127.0.0.1:8440", "127.0.0.1:8440"));

  const std::string token = NewToken();
  // 128 bits at 4 bits a hex digit make 32 characters.
  EXPECT_EQ(token.size(), 32u);
  EXPECT_NE(token, NewToken());
  const AccessRules rules{8440, "0.0.0.0", token, {}};
  EXPECT_TRUE(TokenMatches(rules, token));
  EXPECT_FALSE(TokenMatches(rules, ""));
  // The token without its first character, 31 of 32, must fail although all of it occurs in the
  // token.
  EXPECT_FALSE(TokenMatches(rules, token.substr(1)));
  EXPECT_FALSE(TokenMatches(AccessRules{}, ""));  // no token is no open door

  EXPECT_TRUE(IsLoopback("127.4.5.6"));
  EXPECT_TRUE(IsLoopback("::1"));
  EXPECT_FALSE(IsLoopback("0.0.0.0"));
  EXPECT_FALSE(IsLoopback("192.168.1.5"));
  // A phone is shown the network's addresses first, the desktop's browser the loopback one.
  EXPECT_EQ(MachineAddresses("0.0.0.0").back(), "127.0.0.1");
  EXPECT_EQ(MachineAddresses("::").back(), "::1");
}

}  // namespace
}  // namespace corvane::web
