// SPDX-License-Identifier: MIT
#include "app/sim_options.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "testing/option_transmitter.h"
#include "testing/temp_folder.h"

namespace corvane {
namespace {

using Args = std::vector<std::string>;

TEST(SimOptionsTest, OptionsComeFirstInEitherFormAndTheTitlesFileGoesToTheProgram) {
  struct Case {
    Args args;
    std::optional<std::string> vcd, json;
    Args program_args;
  };
  const Case cases[] = {
      {{"titles.txt"}, {}, {}, {"titles.txt"}},
      {{"--vcd", "a.vcd", "--json", "r.json", "t.txt"}, "a.vcd", "r.json", {"t.txt"}},
      {{"--vcd=a.vcd", "--json=-", "t.txt"}, "a.vcd", "-", {"t.txt"}},
      {{"--js", "r.json", "t.txt"}, {}, "r.json", {"t.txt"}},
      {{"--json", "1.json", "--json", "2.json", "t.txt"}, {}, "2.json", {"t.txt"}},
      {{"--vcd", "-", "t.txt"}, "-", {}, {"t.txt"}},
      {{"--vcd=--odd.vcd", "t.txt"}, "--odd.vcd", {}, {"t.txt"}},
      {{"--", "--odd name"}, {}, {}, {"--odd name"}},
      {{"--json", "r.json", "-"}, {}, "r.json", {"-"}},  // the titles on standard input
      {{"-", "--help"}, {}, {}, {"-", "--help"}},  // stopped at the first operand: two of them
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const SimOptions got = ParseSimOptions(c.args);
    if (c.program_args.size() == 1) {
      EXPECT_EQ(got.error, std::nullopt);
    }
    EXPECT_EQ(got.vcd, c.vcd);
    EXPECT_EQ(got.json, c.json);
    EXPECT_EQ(got.program_args, c.program_args);
  }
}

TEST(SimOptionsTest, UsageErrorsAreToldInGetoptsWords) {
  const std::pair<Args, std::string> cases[] = {
      {{"--vcd"}, "option '--vcd' requires an argument"},
      {{"--vcd", "--json", "r.json", "t.txt"}, "option '--vcd' requires an argument"},
      {{"--json", "", "t.txt"}, "option '--json' requires an argument"},
      {{"--js=", "t.txt"}, "option '--js' requires an argument"},
      {{"--verbose", "t.txt"}, "unrecognized option '--verbose'"},
      {{"--verbose=3", "t.txt"}, "unrecognized option '--verbose'"},
      {{"-x", "t.txt"}, "invalid option -- 'x'"},
      {{"--v", "t.txt"}, "option '--v' is ambiguous; possibilities: '--vcd' '--version'"},
      {{"--help=yes"}, "option '--help' doesn't allow an argument"},
      {{"--stall", "3", "t.txt"},
       "invalid argument '3' for '--stall': not CODE:MS or CODE:MS@TICK, with CODE and TICK from 1 "
       "and MS above 0 and at most 10000"},
      {{}, "missing titles file"},
      {{"--json", "r.json"}, "missing titles file"},
      {{"a.txt", "b.txt"}, "extra operand 'b.txt'"},
      {{"--vcd", "-", "--json", "-", "t.txt"},
       "only one of --vcd and --json can be standard output"},
      {{"--vcd", "-", "--json", "-", "--wav=-", "t.txt"},
       "only one of --vcd, --json and --wav can be standard output"},
      {{"-o", "p.deck", "t.txt"}, "--output is for --calibrate"},
      {{"--calibrate", "t.txt"}, "--calibrate takes no titles file: extra operand 't.txt'"},
      {{"--calibrate", "-o"}, "option requires an argument -- 'o'"},
  };
  for (const auto& [args, error] : cases) {
    EXPECT_EQ(ParseSimOptions(args).error, error) << testing::PrintToString(args);
  }
}

TEST(SimOptionsTest, CalibrationNeedsNoTitlesFileAndTakesTheTruthAndTheOutput) {
  const SimOptions options =
      ParseSimOptions({"--deck-truth", "two.deck", "--calibrate", "-oprofile.deck"});
  EXPECT_EQ(options.error, std::nullopt);
  EXPECT_EQ(options.calibration, (CalibrationRequest{true, "profile.deck"}));
  EXPECT_EQ(options.deck_truth, "two.deck");
  EXPECT_EQ(ParseSimOptions({"--deck-truth", "two.deck", "t.txt"}).error, std::nullopt);
}

// Regressions: "--json /dev/stdout --vcd -" put both on stdout, and "--json same.out --vcd
// same.out" silently lost one.
TEST(SimOptionsTest, TwoOutputsOfOneFileByAnyPathsAreAUsageError) {
  test::TempFolder folder;
  folder.Write("r.out", "old");
  std::filesystem::create_symlink("r.out", folder.Path("link"));
  const std::string fresh = folder.Path("new.out");
  const std::string dotted = folder.Path(".") + "/new.out";
  const std::pair<Args, std::string> cases[] = {
      {{"--json", "/dev/stdout", "--vcd", "-", "t.txt"},
       "only one of --vcd and --json can be standard output"},
      {{"--json", fresh, "--vcd", dotted, "t.txt"},
       "--vcd " + dotted + " and --json " + fresh + " name one file; each output needs its own"},
      {{"--wav", folder.Path("link"), "--json", folder.Path("r.out"), "t.txt"},
       "--json " + folder.Path("r.out") + " and --wav " + folder.Path("link") +
           " name one file; each output needs its own"},
  };
  for (const auto& [args, error] : cases) {
    EXPECT_EQ(ParseSimOptions(args).error, error) << testing::PrintToString(args);
  }
  // Relative names of a file not made yet, in the current folder.
  const test::TempFolder cwd(test::TempFolder::Use::kAsCurrentDirectory);
  EXPECT_EQ(ParseSimOptions({"--json", "same.out", "--vcd", "./same.out", "t.txt"}).error,
            "--vcd ./same.out and --json same.out name one file; each output needs its own");
  for (const Args& apart : {Args{"--json", fresh, "--vcd", folder.Path("r.out"), "t.txt"},
                            Args{"--json", "/dev/null", "--vcd", "/dev/null", "t.txt"}}) {
    EXPECT_EQ(ParseSimOptions(apart).error, std::nullopt) << testing::PrintToString(apart);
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
  EXPECT_EQ(ParseSimOptions({"--tracks=1-3", "t.txt"}).run.tracks->Text(), "1-3");
  EXPECT_EQ(ParseSimOptions({"--tracks"}).error, "option '--tracks' requires an argument");
  EXPECT_NE(ParseSimOptions({"--tracks", "x", "t.txt"}).error, std::nullopt);
}

TEST(SimOptionsTest, TransmitterTakesADeviceForTheRun) {
  for (const auto& [args, device] : std::vector<std::pair<Args, std::string>>{
           {{"--vcd", "a.vcd", "--transmitter", "lirc", "t.txt"}, "lirc"},
           {{"--transmitter=/dev/lirc1", "t.txt"}, "/dev/lirc1"}}) {
    const SimOptions got = ParseSimOptions(args);
    EXPECT_EQ(got.error, std::nullopt);
    EXPECT_EQ(got.run.transmitter, test::OptionTransmitter(device));
    EXPECT_EQ(got.program_args, Args{"t.txt"});
  }
  EXPECT_EQ(ParseSimOptions({"--transmitter"}).error,
            "option '--transmitter' requires an argument");
  EXPECT_EQ(ParseSimOptions({"--transmitter=", "t.txt"}).error,
            "option '--transmitter' requires an argument");
}

TEST(SimOptionsTest, HelpVersionAndSettingsNeedNoTitlesFileAndAfterDashDashAllIsAFile) {
  struct Case {
    Args args;
    bool help = false, version = false, print_settings = false;
    Args program_args = {};
  };
  const Case cases[] = {
      {{"--help"}, true},
      {{"-h", "t.txt"}, true, false, false, {"t.txt"}},
      {{"--vers"}, false, true},
      {{"-V"}, false, true},
      {{"--print-settings"}, false, false, true},
      {{"./--help"}, false, false, false, {"./--help"}},
      {{"--", "-h"}, false, false, false, {"-h"}},
      {{"--", "--version"}, false, false, false, {"--version"}},
      {{"--json", "r.json", "--", "--print-settings"}, false, false, false, {"--print-settings"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const SimOptions got = ParseSimOptions(c.args);
    EXPECT_EQ(got.error, std::nullopt);
    EXPECT_EQ(got.help, c.help);
    EXPECT_EQ(got.version, c.version);
    EXPECT_EQ(got.run.print_settings, c.print_settings);
    EXPECT_EQ(got.program_args, c.program_args);
  }
}

}  // namespace
}  // namespace corvane
