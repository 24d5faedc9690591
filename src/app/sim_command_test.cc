// SPDX-License-Identifier: MIT
#include "app/sim_command.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "cli/fd_stream.h"
#include "testing/deck_profiles.h"
#include "testing/sim_disc.h"
#include "testing/temp_folder.h"
#include "testing/unwritable_output.h"

namespace corvane {
namespace {

using test::TempFolder;

struct CommandResult {
  int exit_code;
  std::string out;
  std::string err;
};

CommandResult Command(const std::vector<std::string>& args) {
  std::ostringstream out;
  std::ostringstream err;
  const int code = RunSimCommand(args, out, err, test::TitlesAndSettings("Disc\r\n1) A\r\n", ""));
  return {code, out.str(), err.str()};
}

const std::string kRule = std::string(79, '=') + "\n";

TEST(SimCommandTest, UsageErrorsExitWithTwoBeforeAnythingRuns) {
  TempFolder folder;
  for (const auto& [args, message] : std::vector<std::pair<std::vector<std::string>, std::string>>{
           {{"--vcd"}, "option '--vcd' requires an argument"},
           {{"--stall", "3", "titles.txt"},
            "invalid argument '3' for '--stall': not CODE:MS or CODE:MS@TICK, with CODE and TICK "
            "from 1 and MS above 0 and at most 10000"},
           {{"--quiet", "titles.txt"}, "unrecognized option '--quiet'"},
           {{"--transmitter", "usb", "titles.txt"},
            "invalid argument 'usb' for '--transmitter': not parport, lirc (/dev/lirc0), "
            "audio[:PCM], broadlink[:HOST], tasmota:HOST, mqtt:HOST[:PORT]/TOPIC, irtoy:DEVICE or "
            "a "
            "LIRC device's path"},
           {{"--json", folder.Path("r.json")}, "missing titles file"},
           {{"--json", folder.Path("r.json"), "titles.txt", "b.txt"}, "extra operand 'b.txt'"}}) {
    const CommandResult got = Command(args);
    EXPECT_EQ(got.exit_code, kSimUsageError);
    EXPECT_EQ(got.out, "");
    EXPECT_EQ(got.err, "corvane-sim: " + message +
                           "\nUsage: corvane-sim [OPTION]... <SongTitlesFile>\n"
                           "Try 'corvane-sim --help' for more information.\n");
  }
  EXPECT_EQ(folder.Entries(), 0);
}

TEST(SimCommandTest, CalibrationWritesTheProfileOfTheDeckTruthOrTellsWhyNot) {
  TempFolder folder;
  folder.Write("two.deck", "FramesPerPress=2\nPressPause=100\n");
  folder.Write("bad.deck", "; a typo\nFrames=2\n");
  const CommandResult found = Command(
      {"--calibrate", "--deck-truth", folder.Path("two.deck"), "-o", folder.Path("found.deck")});
  EXPECT_EQ(found.exit_code, 0) << found.err;
  EXPECT_NE(found.out.find("Step 5 of 5"), std::string::npos);
  EXPECT_NE(found.out.find("\nThe profile found is in " + folder.Path("found.deck")),
            std::string::npos);
  const deck::DeckProfile profile = test::DeckOf(TempFolder::Contents(folder.Path("found.deck")));
  EXPECT_EQ(profile.frames_per_press, 2);
  EXPECT_EQ(profile.press_pause_ms, 100);
  // To standard output, the questions go to standard error.
  const CommandResult to_out = Command({"--calibrate"});
  EXPECT_EQ(to_out.exit_code, 0);
  EXPECT_EQ(to_out.out.rfind("; The deck as corvane --calibrate found it.", 0), 0u) << to_out.out;
  EXPECT_NE(to_out.err.find("Step 1 of 5"), std::string::npos);
  for (const auto& [truth, why] : std::vector<std::pair<std::string, std::string>>{
           {"bad.deck", "bad.deck: line 2: unknown key 'Frames'"},
           {"none.deck", "cannot read " + folder.Path("none.deck") + ": no such file or directory"},
       }) {
    const CommandResult got =
        Command({"--calibrate", "--deck-truth", folder.Path(truth), "-o", folder.Path("x.deck")});
    EXPECT_EQ(got.exit_code, kSimFileError);
    EXPECT_NE(got.err.find("corvane-sim: "), std::string::npos);
    EXPECT_NE(got.err.find(why), std::string::npos) << got.err;
  }
  EXPECT_FALSE(std::filesystem::exists(folder.Path("x.deck")));
}

// As corvane does, corvane-sim writes nothing on stdout before a usage error: the banner and the
// sending line of a run whose --tracks name a track the file lacks are never shown.
TEST(SimCommandTest, TracksTheFileLacksWriteNothingOnStandardOutput) {
  const CommandResult got = Command({"--tracks", "7", "titles.txt"});
  EXPECT_EQ(got.exit_code, kSimUsageError);
  EXPECT_EQ(got.out, "");
  EXPECT_EQ(got.err, "corvane: --tracks: titles.txt has no title for 7\n");
  // Once the titles are found, what was held comes first, as a whole run writes it.
  const std::string whole = Command({"titles.txt"}).out;
  const std::string before_titles = whole.substr(0, whole.find(" MD) Disc\n"));
  const CommandResult found = Command({"--tracks", "1", "titles.txt"});
  EXPECT_EQ(found.exit_code, 0) << found.err;
  EXPECT_EQ(found.out.rfind(before_titles + "  1) A\n", 0), 0u) << found.out;
}

TEST(SimCommandTest, TransmitterLircPreviewsTheSameDeck) {
  const CommandResult port = Command({"titles.txt"});
  const CommandResult infrared = Command({"--transmitter", "lirc", "titles.txt"});
  EXPECT_EQ(infrared.exit_code, 0);
  EXPECT_EQ(infrared.err, "");
  const auto without_time = [](const std::string& out) {
    const size_t time = out.find("Sending takes ");
    return out.substr(0, time) + out.substr(out.find('\n', time));
  };
  EXPECT_EQ(without_time(infrared.out), without_time(port.out));
}

TEST(SimCommandTest, PrintSettingsGivesTheSettingsAndNoReport) {
  const CommandResult got = Command({"--print-settings"});
  EXPECT_EQ(got.exit_code, 0);
  EXPECT_EQ(got.out.rfind("CSCodePage=Win1250          default (the titles file's encoding", 0), 0u)
      << got.out;
  EXPECT_EQ(got.out.find("====="), std::string::npos);
}

TEST(SimCommandTest, PrintSettingsShowsTheTransmitterOption) {
  const CommandResult got = Command({"--transmitter", "LIRC", "--print-settings"});
  EXPECT_EQ(got.exit_code, 0);
  EXPECT_NE(got.out.find("\nTransmitter=lirc            option --transmitter (the infrared "
                         "transmitter /dev/lirc0)\n"),
            std::string::npos)
      << got.out;
}

TEST(SimCommandTest, HelpListsItsOwnOptionsThenTheProgramsUsage) {
  const CommandResult got = Command({"--help"});
  EXPECT_EQ(got.exit_code, 0);
  EXPECT_EQ(got.err, "");
  EXPECT_EQ(got.out.rfind("Usage: corvane-sim [OPTION]... <SongTitlesFile>\n", 0), 0u);
  const size_t vcd = got.out.find("\n      --vcd FILE  ");
  const size_t json = got.out.find("\n      --json FILE  ");
  const size_t version = got.out.find("\n  -V, --version  ");
  const size_t program = got.out.find("\nParameters: Corvane <SongTitlesFile>\n");
  EXPECT_NE(got.out.find("\n  -h, --help  "), std::string::npos);
  EXPECT_LT(vcd, json);
  EXPECT_LT(json, version);
  EXPECT_LT(version, program);
  EXPECT_NE(program, std::string::npos);
}

// The options are read once: after "--" a file named like an option is the titles file.
TEST(SimCommandTest, FileNamedLikeAnOptionAfterDashDashIsTheTitlesFile) {
  for (const std::string name : {"--help", "--version", "--print-settings", "-h"}) {
    SCOPED_TRACE(name);
    std::ostringstream out;
    std::ostringstream err;
    const int code = RunSimCommand({"--", name}, out, err, [&](Simulation& sim) {
      sim.AddFile(name, "Disc\r\n1) A\r\n");
      sim.AddFile("Corvane.ini", "");
    });
    EXPECT_EQ(code, 0) << err.str();
    EXPECT_NE(out.str().find("The deck will show:\n MD) Disc\n  1) A\n"), std::string::npos)
        << out.str();
  }
}

TEST(SimCommandTest, VersionIsCorvaneSimsOwn) {
  const CommandResult got = Command({"--version"});
  EXPECT_EQ(got.exit_code, 0);
  EXPECT_EQ(got.out, "corvane-sim " CORVANE_VERSION
                     "\nCopyright (C) 2026 The Corvane developers\n"
                     "License MIT: <https://opensource.org/license/mit/>\n");
}

TEST(SimCommandTest, WritesTheConsoleTheReportAndBothFiles) {
  TempFolder folder;
  const CommandResult got =
      Command({"--vcd=" + folder.Path("w.vcd"), "--json", folder.Path("r.json"), "titles.txt"});
  EXPECT_EQ(got.exit_code, 0);
  EXPECT_EQ(got.err, "");
  const size_t rule = got.out.find(kRule);
  ASSERT_NE(rule, std::string::npos);
  // The program's console comes first, up to its closing separator, then the report.
  EXPECT_TRUE(
      got.out.substr(0, rule).ends_with(" MD) Disc\n  1) A\n" + std::string(79, '-') + "\n"));
  const nlohmann::json json = nlohmann::json::parse(TempFolder::Contents(folder.Path("r.json")));
  EXPECT_EQ(json.at("disc"), "Disc");
  EXPECT_EQ(TempFolder::Contents(folder.Path("w.vcd")).rfind("$date\n", 0), 0u);
  EXPECT_EQ(folder.Entries(), 2);
}

TEST(SimCommandTest, FileOnStandardOutputMovesTheConsoleAndTheReportToStandardError) {
  TempFolder folder;
  const CommandResult got = Command({"--vcd=" + folder.Path("w.vcd"), "--json", "-", "titles.txt"});
  EXPECT_EQ(got.exit_code, 0);
  EXPECT_EQ(nlohmann::json::parse(got.out).at("tracks").at("1"), "A");
  EXPECT_NE(got.err.find(" MD) Disc\n"), std::string::npos);
  EXPECT_NE(got.err.find(kRule), std::string::npos);
  EXPECT_EQ(folder.Entries(), 1);  // the VCD, and no file named "-"
}

TEST(SimCommandTest, TitlesFileThatCannotBeOpenedExitsWithOneAfterTheProgramsOwnMessage) {
  TempFolder folder;
  const CommandResult got = Command({"--json", folder.Path("r.json"), "missing.txt"});
  EXPECT_EQ(got.exit_code, kSimFileError);
  EXPECT_NE(got.out.find("Error - File \"missing.txt\" not found.\n"), std::string::npos);
  EXPECT_EQ(got.out.find(kRule), std::string::npos);
  EXPECT_EQ(folder.Entries(), 0);
}

// `corvane-sim /dev/zero` ran for ever with no sign of life; it agrees with corvane now.
TEST(SimCommandTest, TitlesWithoutEndAreRefusedAsCorvaneRefusesThem) {
  const CommandResult got = Command({"/dev/zero"});
  EXPECT_EQ(got.exit_code, kSimFileError);
  EXPECT_EQ(got.out, "");
  EXPECT_EQ(got.err.rfind("corvane-sim: /dev/zero: more than the 1 MiB of titles that corvane "
                          "keeps of a pipe or a device",
                          0),
            0u)
      << got.err;
}

TEST(SimCommandTest, FileThatCannotBeWrittenStopsBeforeTheRunAndLeavesNothing) {
  TempFolder folder;
  const std::string bad = folder.Path("missing/r.json");
  const CommandResult got = Command({"--vcd", folder.Path("w.vcd"), "--json", bad, "titles.txt"});
  EXPECT_EQ(got.exit_code, kSimFileError);
  EXPECT_EQ(got.out, "");
  EXPECT_EQ(got.err, "corvane-sim: cannot write " + bad + ": No such file or directory\n");
  EXPECT_EQ(folder.Entries(), 0);
}

TEST(SimCommandTest, AStallNamesTheTitleItDamaged) {
  // Code 3, the disc title's 'D', is lost once by a stall in each of its frames' start marks
  // (each skipped frame goes on at its rest, 49 ticks on), and sent again as play 4; so code 12,
  // the 'A' of track 1, is play 13. Its first frame's last mark (tick 53 of frames of 96 ticks)
  // comes 0.2 ms long, which only a receiver taking half a unit reads, and its second frame's
  // start mark is spoiled, so its last frame goes out alone: to that receiver a second press.
  const CommandResult got =
      Command({"--stall", "13:0.2@53", "--stall", "13:3@101", "--stall", "3:2", "--stall", "3:2@54",
               "--stall", "3:2@103", "titles.txt"});
  EXPECT_EQ(got.exit_code, 0);
  EXPECT_EQ(got.err,
            "corvane: the disc title \"Disc\", character 'D' (code 3): damaged by a 2.0 ms stall, "
            "sent again\n"
            "corvane: track 1 \"A\", character 'A' (code 12): damaged by a 3.0 ms stall; the deck "
            "may have typed 'A' twice\n");
  EXPECT_NE(got.out.find(" MD) Disc\n  1) A\n"), std::string::npos);
}

// Memory that no read may reach: the error comes where the read meets it, after the sending line
// and its separator, although the look at the file's start for UTF-8 reads ahead of them.
TEST(SimCommandTest, ReadErrorOfTheTitlesFileComesAfterTheSendingLine) {
  TempFolder folder;
  std::filesystem::create_symlink("/proc/self/mem", folder.Path("titles.txt"));
  const CommandResult result = Command({folder.Path("titles.txt")});
  EXPECT_EQ(result.exit_code, 3);
  const std::string sending =
      "Sending data to MiniDisc (press <Esc> to exit)\n" + std::string(79, '-') + "\n";
  // The program's console ends there; the report follows.
  EXPECT_NE(result.out.find(sending + std::string(79, '=') + "\n"), std::string::npos)
      << result.out;
  EXPECT_EQ(result.err.rfind("corvane: run-time error: ", 0), 0u) << result.err;
}

// `corvane-sim t.txt > /dev/full` and `corvane-sim t.txt >&-` exited 0 with no message.
TEST(SimCommandTest, StandardOutputThatCannotBeWrittenIsNamedWithItsCause) {
  for (const test::UnwritableOutput& output : test::UnwritableOutputs()) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"titles.txt"}, std::vector<std::string>{"--version"}}) {
      SCOPED_TRACE(output.name + ", " + args.front());
      FdStream out(output.open(), true);
      std::ostringstream err;
      const int code =
          RunSimCommand(args, out, err, test::TitlesAndSettings("Disc\r\n1) A\r\n", ""));
      EXPECT_EQ(code, kSimFileError);
      EXPECT_EQ(err.str(), "corvane-sim: cannot write standard output: " + output.cause + "\n");
    }
  }
}

// `printf 'Disc \x1b]0;PWN\x07 x\n' > t.txt; corvane-sim t.txt` retitled the terminal's window.
TEST(SimCommandTest, ConsoleOnATerminalShowsControlBytesAsCorvaneDoes) {
  const std::string titles = "Disc \x1b]0;PWN\x07 x\r\n1) \x1b[2J\x81\r\n";
  const std::string shown = " MD) Disc ^[]0;PWN^G x\n  1) ^[[2J \n";  // 0x81: what the deck gets
  const std::string raw = " MD) Disc \x1b]0;PWN\x07 x\n  1) \x1b[2J\x81\n";
  struct Case {
    const char* name;
    std::vector<std::string> args;
    SimTerminals terminals;
    bool console_on_err;
    std::string console;
  };
  const Case cases[] = {
      {"stdout a terminal", {"titles.txt"}, {true, false}, false, shown},
      {"stdout a file", {"titles.txt"}, {false, true}, false, raw},
      {"the console on a terminal's stderr",
       {"--json", "-", "titles.txt"},
       {false, true},
       true,
       shown},
  };
  for (const Case& one : cases) {
    SCOPED_TRACE(one.name);
    std::ostringstream out, err;
    const int code =
        RunSimCommand(one.args, out, err, test::TitlesAndSettings(titles, "CSCodePage=Win1250\r\n"),
                      one.terminals);
    EXPECT_EQ(code, 0) << err.str();
    const std::string console = one.console_on_err ? err.str() : out.str();
    EXPECT_NE(console.find(one.console), std::string::npos) << console;
  }
}

}  // namespace
}  // namespace corvane
