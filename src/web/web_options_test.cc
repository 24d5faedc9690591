// SPDX-License-Identifier: MIT
#include "web/web_options.h"

#include <gtest/gtest.h>

namespace corvane::web {
namespace {

// Pins down which listen addresses are accepted and how whole command lines turn into options or
// usage errors. Both tests run tables of cases through the public parsers and compare the results,
// with the failing input printed where a table loops.
TEST(WebOptionsTest, ListenAddressesAreIpv4OrBracketedIpv6WithAPort) {
  for (const auto& [text, host, port] :
       std::vector<std::tuple<std::string, std::string, int>>{{"127.0.0.1:8440", "127.0.0.1", 8440},
                                                              {"0.0.0.0:0", "0.0.0.0", 0},
                                                              {"[::1]:80", "::1", 80},
                                                              {"[::]:8440", "::", 8440}}) {
    EXPECT_EQ(ParseListenAddress(text), (ListenAddress{host, static_cast<uint16_t>(port)})) << text;
  }
  // Each text breaks one rule, among them a host name, a missing or empty port, a port one past
  // 65535, IPv6 without brackets, brackets without a port, and an empty host.
  for (const std::string bad : {"localhost:8440", "127.0.0.1", "127.0.0.1:", "127.0.0.1:65536",
                                "::1:80", "[::1]", "1.2.3:80", "127.0.0.1:80x", ":80"}) {
    EXPECT_EQ(ParseListenAddress(bad), std::nullopt) << bad;
  }
}

TEST(WebOptionsTest, OptionsAndTheirErrors) {
  // Mixes both ways of giving a value, "--listen=..." and "--music ...", and shortens
  // --transmitter to "--trans", which no other option begins with. The two transmitters must both
  // be kept, in order.
  const WebOptions given =
      ParseWebOptions({"--listen=0.0.0.0:9000", "--music", "/srv/music", "--simulate", "--speed",
                       "20", "--stall", "3:0.5", "--transmitter", "/dev/lirc1", "--trans", "lirc"});
  ASSERT_EQ(given.error, std::nullopt);
  EXPECT_EQ(given.listen, (ListenAddress{"0.0.0.0", 9000}));
  EXPECT_EQ(given.music, "/srv/music");
  EXPECT_TRUE(given.simulate);
  EXPECT_EQ(given.speed, 20);
  // The stall was given without a tick, so the 5 is what ParseStall fills in.
  EXPECT_EQ(given.stalls, (std::vector<SimStall>{{3, 0.5, 5}}));
  EXPECT_EQ(given.transmitters, (std::vector<TransmitterChoice>{*ParseTransmitter("/dev/lirc1"),
                                                                *ParseTransmitter("lirc")}));

  const WebOptions none = ParseWebOptions({});
  EXPECT_EQ(none.error, std::nullopt);
  EXPECT_EQ(none.listen, ListenAddress{});
  EXPECT_FALSE(none.simulate);

  // The expected texts are beginnings only, so the advice that follows, such as the sample
  // addresses for --listen, can be reworded without breaking the test.
  for (const auto& [args, error] : std::vector<std::pair<std::vector<std::string>, std::string>>{
           {{"--listen", "localhost:80"},
            "invalid argument 'localhost:80' for '--listen': not ADDR:PORT"},
           {{"--speed", "2"}, "--speed and --stall need --simulate"},
           {{"--simulate", "--speed=1001"}, "invalid argument '1001' for '--speed'"},
           {{"--simulate", "--stall", "x"}, "invalid argument 'x' for '--stall': not CODE:MS"},
           {{"--transmitter", "lirc0"}, "invalid argument 'lirc0' for '--transmitter'"},
           {{"--music"}, "option '--music' requires an argument"},
           {{"--simulate=1"}, "option '--simulate' doesn't allow an argument"},
           {{"--quiet"}, "unrecognized option '--quiet'"},
           {{"titles.txt"}, "extra operand 'titles.txt'"}}) {
    const WebOptions parsed = ParseWebOptions(args);
    // Must be an ASSERT: the next line dereferences the error.
    ASSERT_TRUE(parsed.error) << args[0];
    EXPECT_EQ(parsed.error->substr(0, error.size()), error);
  }
}

}  // namespace
}  // namespace corvane::web
