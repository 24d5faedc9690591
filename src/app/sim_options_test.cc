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
      {{"--vcd", "a.vcd", "--transmitter", "lirc", "t.txt"},
       "a.vcd",
       {},
       {"--transmitter", "lirc", "t.txt"},
       {}},
      {{"--transmitter=/dev/lirc1", "t.txt"}, {}, {}, {"--transmitter=/dev/lirc1", "t.txt"}, {}},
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
                                          {{"--transmitter=lirc", "t.txt"}, true},
                                          {{"--transmitter", "t.txt"}, false}}) {
    EXPECT_EQ(SendsTitles(ParseSimOptions(args)), sends) << testing::PrintToString(args);
  }
}

}  // namespace
}  // namespace corvane
