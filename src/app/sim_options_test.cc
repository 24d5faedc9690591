#include "app/sim_options.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace corvane {
namespace {

using Args = std::vector<std::string>;

TEST(SimOptionsTest, OptionsComeFirstAndTheRestGoesToTheProgram) {
  struct Case {
    Args args;
    std::optional<std::string> vcd, json;
    Args program_args;
    std::optional<std::string> error;
  };
  const Case cases[] = {
      {{"titles.txt"}, {}, {}, {"titles.txt"}, {}},
      {{"--vcd", "a.vcd", "--json", "r.json", "t.txt"}, "a.vcd", "r.json", {"t.txt"}, {}},
      {{"--json", "1.json", "--json", "2.json", "t.txt"}, {}, "2.json", {"t.txt"}, {}},
      {{"t.txt", "--json", "r.json"}, {}, {}, {"t.txt", "--json", "r.json"}, {}},
      {{"--", "--odd name"}, {}, {}, {"--odd name"}, {}},
      {{"--json", "r.json", "--help"}, {}, "r.json", {"--help"}, {}},
      {{"-h"}, {}, {}, {"-h"}, {}},
      {{"--version", "--bogus"}, {}, {}, {"--version", "--bogus"}, {}},
      {{}, {}, {}, {}, {}},
      {{"--vcd"}, {}, {}, {}, "option --vcd needs a file name"},
      {{"--vcd", "--json", "r.json", "t.txt"}, {}, {}, {}, "option --vcd needs a file name"},
      {{"--json", "", "t.txt"}, {}, {}, {}, "option --json needs a file name"},
      {{"--verbose", "t.txt"}, {}, {}, {}, "unknown option --verbose"},
      {{"-x", "t.txt"}, {}, {}, {}, "unknown option -x"},
      {{"--json", "r.json", "-"}, {}, "r.json", {"-"}, {}},  // the titles on standard input
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const SimOptions got = ParseSimOptions(c.args);
    EXPECT_EQ(got.error, c.error);
    if (c.error) continue;
    EXPECT_EQ(got.vcd, c.vcd);
    EXPECT_EQ(got.json, c.json);
    EXPECT_EQ(got.program_args, c.program_args);
  }
}

TEST(SimOptionsTest, StallsAreCodeMillisecondsAndAnOptionalTick) {
  struct Case {
    std::string text;
    std::optional<SimStall> stall;
  };
  const Case cases[] = {
      {"57:3.2", SimStall{57, 3.2, 5}},
      {"1:0.6@7", SimStall{1, 0.6, 7}},
      {"0:3", {}},
      {"3:0", {}},
      {"3:-1", {}},
      {"3", {}},
      {"3:2@0", {}},
      {"3:2x", {}},
      {"3:2@", {}},
      {"3: 2", {}},
      {"3:20000", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseStall(c.text), c.stall) << c.text;
  const SimOptions got = ParseSimOptions({"--stall", "4:1", "--stall", "4:2@9", "t.txt"});
  EXPECT_EQ(got.stalls, (std::vector<SimStall>{{4, 1, 5}, {4, 2, 9}}));
  EXPECT_EQ(got.program_args, Args{"t.txt"});
}

TEST(SimOptionsTest, TracksAreTakenAsCorvaneTakesThem) {
  const SimOptions got = ParseSimOptions({"--tracks", "0,3-", "--vcd", "a.vcd", "t.txt"});
  ASSERT_EQ(got.error, std::nullopt);
  ASSERT_TRUE(got.run.tracks);
  EXPECT_EQ(got.run.tracks->Text(), "0,3-");
  EXPECT_EQ(got.program_args, Args{"t.txt"});
  EXPECT_EQ(ParseSimOptions({"--tracks"}).error, "option --tracks needs a list of tracks");
  EXPECT_NE(ParseSimOptions({"--tracks", "x", "t.txt"}).error, std::nullopt);
}

TEST(SimOptionsTest, TransmitterTakesADeviceForTheRun) {
  struct Case {
    Args args;
    std::optional<std::string> transmitter;
    std::optional<std::string> error;
  };
  const Case cases[] = {
      {{"--vcd", "a.vcd", "--transmitter", "lirc", "t.txt"}, "lirc", {}},
      {{"--transmitter=/dev/lirc1", "t.txt"}, "/dev/lirc1", {}},
      {{"--transmitter"}, {}, "option --transmitter needs a device"},
      {{"--transmitter=", "t.txt"}, {}, "option --transmitter needs a device"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const SimOptions got = ParseSimOptions(c.args);
    EXPECT_EQ(got.error, c.error);
    if (c.error) continue;
    EXPECT_EQ(got.run.transmitter, c.transmitter);
    EXPECT_EQ(got.program_args, Args{"t.txt"});
  }
}

TEST(SimOptionsTest, OnlyOneTitlesFileIsSent) {
  for (const auto& [args, sends] :
       std::vector<std::pair<Args, bool>>{{{"t.txt"}, true},
                                          {{"./--help"}, true},
                                          {{}, false},
                                          {{"a", "b"}, false},
                                          {{"--help"}, false},
                                          {{"-h"}, false},
                                          {{"--version"}, false},
                                          {{"--transmitter", "lirc", "t.txt"}, true},
                                          {{"--transmitter=lirc", "t.txt"}, true}}) {
    EXPECT_EQ(SendsTitles(ParseSimOptions(args)), sends) << testing::PrintToString(args);
  }
}

}  // namespace
}  // namespace corvane
