// SPDX-License-Identifier: MIT
#include "app/corvane_options.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "testing/option_transmitter.h"

namespace corvane {
namespace {

using Args = std::vector<std::string>;

TEST(CorvaneOptionsTest, OptionsComeBeforeTheTitlesFile) {
  struct Case {
    Args args;
    Args program_args;
    bool yes = false, quiet = false, no_transmitter = false, help = false;
    std::optional<std::string> tracks = {};
    bool version = false, print_settings = false;
  };
  const Case cases[] = {
      {{"titles.txt"}, {"titles.txt"}},
      {{}, {}},
      {{"a.txt", "b.txt"}, {"a.txt", "b.txt"}},
      {{"--yes", "--quiet", "--no-transmitter", "t.txt"}, {"t.txt"}, true, true, true},
      {{"--tracks", "0,4,9-12", "t.txt"}, {"t.txt"}, false, false, false, false, "0,4,9-12"},
      {{"--tracks=7-", "t.txt"}, {"t.txt"}, false, false, false, false, "7-"},
      {{"--tracks", "1", "--tracks", "2", "t.txt"}, {"t.txt"}, false, false, false, false, "2"},
      {{"--no-tr", "t.txt"}, {"t.txt"}, false, false, true},
      // Options end at the titles file, and after "--".
      {{"t.txt", "--yes"}, {"t.txt", "--yes"}},
      {{"--", "--yes"}, {"--yes"}},
      {{"-"}, {"-"}},
      {{"--help"}, {}, false, false, false, true},
      {{"-h", "t.txt"}, {}, false, false, false, true},
      {{"--yes", "--help", "t.txt"}, {}, true, false, false, true},
      {{"--version"}, {}, false, false, false, false, {}, true},
      {{"-V", "t.txt"}, {"t.txt"}, false, false, false, false, {}, true},
      {{"--print-settings"}, {}, false, false, false, false, {}, false, true},
      // A titles file named like an option is one after "--".
      {{"--no-transmitter", "--", "--help"}, {"--help"}, false, false, true},
      {{"--", "--print-settings"}, {"--print-settings"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const CorvaneOptions got = ParseCorvaneOptions(c.args);
    ASSERT_EQ(got.error, std::nullopt);
    EXPECT_EQ(got.program_args, c.program_args);
    EXPECT_EQ(got.yes, c.yes);
    EXPECT_EQ(got.quiet, c.quiet);
    EXPECT_EQ(got.no_transmitter, c.no_transmitter);
    EXPECT_EQ(got.help, c.help);
    EXPECT_EQ(got.version, c.version);
    EXPECT_EQ(got.run.print_settings, c.print_settings);
    EXPECT_EQ(got.run.tracks ? std::optional(got.run.tracks->Text()) : std::nullopt, c.tracks);
  }
}

TEST(CorvaneOptionsTest, UsageErrorsSayWhatIsWrong) {
  const std::pair<Args, std::string> cases[] = {
      {{"--bogus", "t.txt"}, "unrecognized option '--bogus'"},
      {{"-x", "t.txt"}, "invalid option -- 'x'"},
      {{"--yes=1", "t.txt"}, "option '--yes' doesn't allow an argument"},
      {{"--tracks"}, "option '--tracks' requires an argument"},
      {{"--tr", "1", "t.txt"},
       "option '--tr' is ambiguous; possibilities: '--tracks' '--transmitter'"},
      // A value that is empty or looks like an option is a forgotten one, as in every sending
      // program: the option after it is not taken for it.
      {{"--tracks", ""}, "option '--tracks' requires an argument"},
      {{"--tracks", "--yes", "t.txt"}, "option '--tracks' requires an argument"},
      {{"--transmitter", "--yes", "t.txt"}, "option '--transmitter' requires an argument"},
      {{"--tracks", "3-1", "t.txt"},
       "invalid argument '3-1' for '--tracks': not a track from 0 to 255 or a range of them, such "
       "as 0,4,9-12 or 7-"},
      {{"--track=0,3-1,256", "t.txt"},
       "invalid argument '0,3-1,256' for '--track': '3-1' is not a track from 0 to 255 or a range "
       "of them, such as 0,4,9-12 or 7-"},
      {{"--transmitter=", "t.txt"}, "option '--transmitter' requires an argument"},
      {{"--trans", "usb", "t.txt"},
       "invalid argument 'usb' for '--trans': not parport, lirc (/dev/lirc0), audio[:PCM], "
       "broadlink[:HOST], tasmota:HOST, mqtt:HOST[:PORT]/TOPIC, irtoy:DEVICE or a LIRC device's "
       "path"},
      // A device on the network is an address, found before anything is run.
      {{"--transmitter", "tasmota:127.0.0.3:99999", "t.txt"},
       "invalid argument 'tasmota:127.0.0.3:99999' for '--transmitter': \"127.0.0.3:99999\" is no "
       "network address (HOST or HOST:PORT, the port from 1 to 65535)"},
      {{"--transmitter", "tasmota:a b", "--print-settings"},
       "invalid argument 'tasmota:a b' for '--transmitter': \"a b\" is no network address (HOST "
       "or HOST:PORT, the port from 1 to 65535)"},
      {{"--output=p.deck", "t.txt"}, "--output is for --calibrate"},
      {{"--calibrate", "t.txt"}, "--calibrate takes no titles file: extra operand 't.txt'"},
  };
  for (const auto& [args, error] : cases) {
    EXPECT_EQ(ParseCorvaneOptions(args).error, error) << testing::PrintToString(args);
  }
}

TEST(CorvaneOptionsTest, TransmitterTakesADeviceForTheRun) {
  for (const Args& args :
       {Args{"--transmitter", "/dev/lirc1", "t.txt"}, Args{"--transmitter=/dev/lirc1", "t.txt"}}) {
    const CorvaneOptions got = ParseCorvaneOptions(args);
    EXPECT_EQ(got.error, std::nullopt);
    EXPECT_EQ(got.run.transmitter, test::OptionTransmitter("/dev/lirc1"));
    EXPECT_EQ(got.program_args, Args{"t.txt"});
  }
  EXPECT_EQ(ParseCorvaneOptions({"--transmitter"}).error,
            "option '--transmitter' requires an argument");
}

TEST(CorvaneOptionsTest, HelpListsEveryOption) {
  const std::string help = CorvaneCommandLine().Help();
  EXPECT_EQ(help.rfind("Usage: corvane [OPTION]... <SongTitlesFile>\n", 0), 0u) << help;
  for (const char* option :
       {"      --tracks LIST", "      --yes", "      --quiet", "      --transmitter DEVICE",
        "      --no-transmitter", "      --print-settings", "      --calibrate",
        "  -o, --output FILE", "  -h, --help", "  -V, --version"}) {
    const std::string names = std::string("\n") + option;
    EXPECT_TRUE(help.find(names + "  ") != std::string::npos ||
                help.find(names + "\n ") != std::string::npos)
        << option;
  }
  std::istringstream lines(help);
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 79u) << line;
}

}  // namespace
}  // namespace corvane
