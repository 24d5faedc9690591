// SPDX-License-Identifier: MIT
#include "cli/command_line.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace corvane {
namespace {

using Args = std::vector<std::string>;

/// What the options of the table below took, in the order taken.
struct Taken {
  std::vector<std::string> options;
};

// Notes "name=value" for an option with a value and the bare name when `value` is null. An empty
// value still gets its "=", so "tracks=" in a case means that the empty string reached the option.
void Note(Taken& taken, const char* name, const char* value) {
  std::string note = name;
  if (value) note.append("=").append(value);
  taken.options.push_back(note);
}

// `options_anywhere` keeps its default, false, so under this program the first operand ends the
// options. Being constexpr it can't be changed: a test that needs another setting or text alters a
// copy.
constexpr ProgramLine kProgram{ProgramVoice("prog"), "FILE", "Does what a program does."};

/// Options of every kind: with and without a short name and a value, one that refuses some
/// values, one that refuses a forgotten value, two that share a beginning.
std::vector<OptionRow<Taken>> Rows() {
  // The order matters: a row's index is what the front hands to `take`, and it makes the answer
  // for a row without a short name. Here "yes" is row 1 and answers 0x101, "tracks" is row 3 and
  // answers 0x103. The front adds --help and --version behind these five, as rows 5 and 6.
  return {
      {{"format", 'f', "FORMAT", "the format"},
       [](Taken& t, const char* value, std::string& wrong) {
         // The value is noted even when it is refused; only `wrong` makes the front stop with a
         // usage error.
         if (std::string(value) == "bad") wrong = "it is bad";
         Note(t, "format", value);
       }},
      {{"yes", 0, nullptr, "say yes"},
       [](Taken& t, const char*, std::string&) { Note(t, "yes", nullptr); }},
      {{"no-disc", 'D', nullptr, "no disc"},
       [](Taken& t, const char*, std::string&) { Note(t, "no-disc", nullptr); }},
      {{"tracks", 0, "LIST", "the tracks"},
       [](Taken& t, const char* value, std::string&) { Note(t, "tracks", value); }},
      {{"transmitter", 0, "DEVICE", "the device", true},
       [](Taken& t, const char* value, std::string&) { Note(t, "transmitter", value); }},
  };
}

// Builds a new table for each call. The table may be a temporary, since the result holds its
// operands and error as strings of its own and `taken` belongs to the caller.
CommandLineRead Read(const Args& args, Taken& taken, bool anywhere = false) {
  ProgramLine program = kProgram;
  program.options_anywhere = anywhere;
  return OptionTable<Taken>(program, Rows()).Read(args, taken);
}

TEST(CommandLineTest, OptionsAreTakenInEveryGnuFormInTheOrderGiven) {
  struct Case {
    Args args;
    std::vector<std::string> taken;
    Args operands;
    // Last, so that the cases which keep to the default can leave it out.
    bool anywhere = false;
  };
  // "--no" is enough for --no-disc, as no other name begins so. In "-Df" the D takes no value, so
  // f is read as the next option of the same argument and takes "x" from the one after.
  // "--transmitter=-x" passes the strict check because its value lies in the option's own
  // argument, and a separate "-" passes because it is a single character.
  const Case cases[] = {
      {{"--format", "%t", "--format=%a", "-f%n", "-f", "%A", "a"},
       {"format=%t", "format=%a", "format=%n", "format=%A"},
       {"a"}},
      {{"--fo", "x", "--y", "--no", "a"}, {"format=x", "yes", "no-disc"}, {"a"}},
      {{"-Df", "x", "a"}, {"no-disc", "format=x"}, {"a"}},
      {{"--tracks", "", "--transmitter", "-", "a"}, {"tracks=", "transmitter=-"}, {"a"}},
      {{"--format=--odd", "--transmitter=-x", "a"}, {"format=--odd", "transmitter=-x"}, {"a"}},
      // The first operand ends the options, unless options may come anywhere; "--" ends them.
      {{"a", "--yes", "b"}, {}, {"a", "--yes", "b"}},
      {{"a", "--yes", "b"}, {"yes"}, {"a", "b"}, true},
      {{"--yes", "--", "--yes", "-D"}, {"yes"}, {"--yes", "-D"}},
      {{"a", "--", "--yes"}, {}, {"a", "--", "--yes"}},
      {{"a", "--", "--yes"}, {}, {"a", "--yes"}, true},
      {{"-", "--yes"}, {}, {"-", "--yes"}},
      {{}, {}, {}},
  };
  for (const Case& c : cases) {
    // Names the arguments in a failure of the expectations below, which would otherwise not tell
    // which case they ran for.
    SCOPED_TRACE(testing::PrintToString(c.args));
    Taken taken;
    const CommandLineRead read = Read(c.args, taken, c.anywhere);
    EXPECT_EQ(read.error, std::nullopt);
    EXPECT_EQ(taken.options, c.taken);
    EXPECT_EQ(read.operands, c.operands);
  }
}

// The front answers these two rows itself and never calls `take` for them, which is why `taken`
// must stay empty. Reading goes on after --help, so "-hV" sets both flags.
TEST(CommandLineTest, HelpAndVersionAreEveryProgramsAndTakeNoValue) {
  struct Case {
    Args args;
    bool help, version;
  };
  const Case cases[] = {
      {{"--help"}, true, false}, {{"-h", "a"}, true, false},   {{"--he"}, true, false},
      {{"-V"}, false, true},     {{"--version"}, false, true}, {{"-hV"}, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    Taken taken;
    const CommandLineRead read = Read(c.args, taken);
    EXPECT_EQ(read.error, std::nullopt);
    EXPECT_EQ(read.help, c.help);
    EXPECT_EQ(read.version, c.version);
    EXPECT_TRUE(taken.options.empty());
  }
}

// Each kind of mistake in its one wording, naming the option as it was typed.
TEST(CommandLineTest, MistakesNameTheOptionAsTyped) {
  // The typed name is cut at "=", so "--t=1" is reported as '--t', and both names that begin with
  // "t" are listed in table order. In "-Dx" the D is taken before the x is refused; only the
  // message is compared here, not what was taken before it.
  const std::pair<Args, std::string> cases[] = {
      {{"--bogus", "a"}, "unrecognized option '--bogus'"},
      {{"--bogus=3", "a"}, "unrecognized option '--bogus'"},
      {{"-x", "a"}, "invalid option -- 'x'"},
      {{"-Dx", "a"}, "invalid option -- 'x'"},
      {{"--tr", "a"}, "option '--tr' is ambiguous; possibilities: '--tracks' '--transmitter'"},
      {{"--t=1", "a"}, "option '--t' is ambiguous; possibilities: '--tracks' '--transmitter'"},
      {{"--form"}, "option '--form' requires an argument"},
      {{"--format"}, "option '--format' requires an argument"},
      {{"-f"}, "option requires an argument -- 'f'"},
      {{"a", "-f"}, "option requires an argument -- 'f'"},
      {{"--yes=1", "a"}, "option '--yes' doesn't allow an argument"},
      {{"--no-d=1", "a"}, "option '--no-d' doesn't allow an argument"},
      {{"--help=1"}, "option '--help' doesn't allow an argument"},
      {{"--form", "bad", "a"}, "invalid argument 'bad' for '--form': it is bad"},
      {{"--format=bad", "a"}, "invalid argument 'bad' for '--format': it is bad"},
      {{"-f", "bad", "a"}, "invalid argument 'bad' for '-f': it is bad"},
      {{"-fbad", "a"}, "invalid argument 'bad' for '-f': it is bad"},
      // A forgotten value is not taken from the option after it, nor is an empty one taken.
      {{"--transmitter", "--yes", "a"}, "option '--transmitter' requires an argument"},
      {{"--trans", "", "a"}, "option '--trans' requires an argument"},
      {{"--transmitter=", "a"}, "option '--transmitter' requires an argument"},
  };
  for (const auto& [args, error] : cases) {
    Taken taken;
    // Options are allowed anywhere here because of {"a", "-f"}: otherwise "a" would end the
    // options, "-f" would be an operand and there would be no mistake. An empty optional is
    // unequal to any string, so a mistake that goes unnoticed fails as well.
    EXPECT_EQ(Read(args, taken, true).error, error) << testing::PrintToString(args);
  }
}

TEST(CommandLineTest, UsageErrorIsTheMessageTheUsageLineAndWhereToLookFurther) {
  std::ostringstream err;
  // `line()` refers into the temporary table, which lives until the end of this statement; the
  // reference must not be kept beyond it.
  OptionTable<Taken>(kProgram, Rows()).line().TellUsageError(err, "missing file");
  EXPECT_EQ(err.str(),
            "prog: missing file\n"
            "Usage: prog [OPTION]... FILE\n"
            "Try 'prog --help' for more information.\n");
}

TEST(CommandLineTest, HelpShowsEveryOptionWithinEightyColumns) {
  ProgramLine program = kProgram;
  program.about =
      "Does what a program does, told at such length that the paragraph must be broken into "
      "lines that fit the terminal.";
  std::vector<OptionRow<Taken>> rows = Rows();
  // Long enough for three lines. The first ends with "title," at exactly column 79, so it also
  // checks that the limit itself is still allowed: one more word, "%a", would reach 82.
  rows[0].entry.help =
      "what a track title is made of (default %t): %t title, %a artist, %n track number, %A "
      "album artist, %% a percent sign";
  // The help reads only the entry, so this row can do without a `take`. Reading the option would
  // call an empty std::function, which throws.
  rows.push_back({{"a-rather-long-name", 0, "VALUE", "below its names"}, nullptr});
  // The help text starts at column 26 and needs two spaces before it. "  -f, --format FORMAT" is
  // 21 wide and is padded, while "      --transmitter DEVICE" is 26 wide, so its help goes below.
  EXPECT_EQ(OptionTable<Taken>(program, rows).line().Help(),
            "Usage: prog [OPTION]... FILE\n"
            "Does what a program does, told at such length that the paragraph must be broken\n"
            "into lines that fit the terminal.\n"
            "\n"
            "Options:\n"
            "  -f, --format FORMAT     what a track title is made of (default %t): %t title,\n"
            "                          %a artist, %n track number, %A album artist, %% a\n"
            "                          percent sign\n"
            "      --yes               say yes\n"
            "  -D, --no-disc           no disc\n"
            "      --tracks LIST       the tracks\n"
            "      --transmitter DEVICE\n"
            "                          the device\n"
            "      --a-rather-long-name VALUE\n"
            "                          below its names\n"
            "  -h, --help              show this help and exit\n"
            "  -V, --version           show the version and the licence, and exit\n");
}

TEST(CommandLineTest, VersionIsNameVersionCopyrightAndLicence) {
  // CORVANE_VERSION is joined to its neighbours as a string literal, here as in the code under
  // test, so a new version number needs no change to this test.
  EXPECT_EQ(OptionTable<Taken>(kProgram, Rows()).line().Version(),
            "prog " CORVANE_VERSION
            "\nCopyright (C) 2026 The Corvane developers\n"
            "License MIT: <https://opensource.org/license/mit/>\n");
}

}  // namespace
}  // namespace corvane
