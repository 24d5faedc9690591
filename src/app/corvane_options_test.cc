// SPDX-License-Identifier: MIT
#include "app/corvane_options.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace corvane {
namespace {

using Args = std::vector<std::string>;

TEST(CorvaneOptionsTest, OptionsComeBeforeTheTitlesFile) {
  struct Case {
    Args args;
    Args program_args;
    bool yes = false, quiet = false, no_transmitter = false, help = false;
    std::optional<std::string> tracks = {};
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
      {{"--version"}, {"--version"}},
      {{"--version", "t.txt"}, {"--version"}},
      {{"--print-settings"}, {"--print-settings"}},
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
    EXPECT_EQ(got.run.tracks ? std::optional(got.run.tracks->Text()) : std::nullopt, c.tracks);
  }
}

TEST(CorvaneOptionsTest, UsageErrorsSayWhatIsWrong) {
  const std::pair<Args, std::string> cases[] = {
      {{"--bogus", "t.txt"}, "unknown option --bogus"},
      {{"-x", "t.txt"}, "unknown option -x"},
      {{"--yes=1", "t.txt"}, "option --yes takes no value"},
      {{"--tracks"}, "option --tracks needs a LIST"},
      {{"--tracks", ""}, "--tracks needs a list of tracks, such as 0,4,9-12 or 7-"},
      {{"--tracks", "3-1", "t.txt"},
       "--tracks: \"3-1\" is not a track from 0 to 255 or a range of them, such as 0,4,9-12 or 7-"},
      {{"--transmitter=", "t.txt"},
       "--transmitter: \"\" is not parport, lirc (/dev/lirc0), audio[:PCM] or a LIRC device's "
       "path"},
      {{"--transmitter", "usb", "t.txt"},
       "--transmitter: \"usb\" is not parport, lirc (/dev/lirc0), audio[:PCM] or a LIRC device's "
       "path"},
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
    EXPECT_EQ(got.run.transmitter, "/dev/lirc1");
    EXPECT_EQ(got.program_args, Args{"t.txt"});
  }
  EXPECT_EQ(ParseCorvaneOptions({"--transmitter"}).error, "option --transmitter needs a DEVICE");
}

TEST(CorvaneOptionsTest, HelpListsEveryOptionOfTheUsageLine) {
  const std::string help = CorvaneOptionsHelp();
  EXPECT_EQ(CorvaneUsageLine(),
            "usage: corvane [--tracks LIST] [--yes] [--quiet] [--transmitter DEVICE] "
            "[--no-transmitter] <SongTitlesFile>");
  for (const char* option : {"--tracks LIST", "--yes", "--quiet", "--transmitter DEVICE",
                             "--no-transmitter", "-h, --help", "--version", "--print-settings"}) {
    EXPECT_NE(help.find("\n  " + std::string(option) + "  "), std::string::npos) << option;
  }
  EXPECT_NE(help.find("disc title:\n                    0,4,9-12"), std::string::npos) << help;
}

}  // namespace
}  // namespace corvane
