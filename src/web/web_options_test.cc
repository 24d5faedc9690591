// SPDX-License-Identifier: MIT
#include "web/web_options.h"

#include <gtest/gtest.h>

#include <sstream>

namespace corvane::web {
namespace {

TEST(WebOptionsTest, ListenAddressesAreIpv4OrBracketedIpv6WithAPort) {
  for (const auto& [text, host, port] :
       std::vector<std::tuple<std::string, std::string, int>>{{"127.0.0.1:8440", "127.0.0.1", 8440},
                                                              {"0.0.0.0:0", "0.0.0.0", 0},
                                                              {"[::1]:80", "::1", 80},
                                                              {"[::]:8440", "::", 8440}}) {
    EXPECT_EQ(ParseListenAddress(text), (ListenAddress{host, static_cast<uint16_t>(port)})) << text;
  }
  for (const std::string bad : {"localhost:8440", "127.0.0.1", "127.0.0.1:", "127.0.0.1:65536",
                                "::1:80", "[::1]", "1.2.3:80", "127.0.0.1:80x", ":80"}) {
    EXPECT_EQ(ParseListenAddress(bad), std::nullopt) << bad;
  }
}

TEST(WebOptionsTest, OptionsAndTheirErrors) {
  const WebOptions given =
      ParseWebOptions({"--listen=0.0.0.0:9000", "--music", "/srv/music", "--simulate", "--speed",
                       "20", "--stall", "3:0.5", "--transmitter", "/dev/lirc1", "--trans", "lirc"});
  ASSERT_EQ(given.error, std::nullopt);
  EXPECT_EQ(given.listen, (ListenAddress{"0.0.0.0", 9000}));
  EXPECT_EQ(given.music, "/srv/music");
  EXPECT_TRUE(given.simulate);
  EXPECT_EQ(given.speed, 20);
  EXPECT_EQ(given.stalls, (std::vector<SimStall>{{3, 0.5, 5}}));
  EXPECT_EQ(given.transmitters, (std::vector<std::string>{"/dev/lirc1", "lirc"}));

  const WebOptions none = ParseWebOptions({});
  EXPECT_EQ(none.error, std::nullopt);
  EXPECT_EQ(none.listen, ListenAddress{});
  EXPECT_FALSE(none.simulate);

  for (const auto& [args, error] : std::vector<std::pair<std::vector<std::string>, std::string>>{
           {{"--listen", "localhost:80"}, "option '--listen' needs ADDR:PORT"},
           {{"--speed", "2"}, "--speed and --stall need --simulate"},
           {{"--simulate", "--speed", "-1"}, "option '--speed' needs a factor"},
           {{"--simulate", "--stall", "x"}, "option '--stall' needs CODE:MS or CODE:MS@TICK"},
           {{"--transmitter", "lirc0"}, "option '--transmitter' needs parport, lirc (/dev/lirc0)"},
           {{"--music"}, "option '--music' requires an argument"},
           {{"--simulate=1"}, "option '--simulate' doesn't allow an argument"},
           {{"--quiet"}, "unrecognized or ambiguous option '--quiet'"},
           {{"titles.txt"}, "extra operand 'titles.txt'"}}) {
    const WebOptions parsed = ParseWebOptions(args);
    ASSERT_TRUE(parsed.error) << args[0];
    EXPECT_EQ(parsed.error->substr(0, error.size()), error);
  }
}

TEST(WebOptionsTest, HelpKeepsWithinEightyColumns) {
  std::istringstream help(WebHelp());
  for (std::string line; std::getline(help, line);) EXPECT_LE(line.size(), 80u) << line;
}

}  // namespace
}  // namespace corvane::web
