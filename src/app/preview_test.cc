// SPDX-License-Identifier: MIT
#include "app/preview.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/progress.h"
#include "app/sim_command.h"
#include "testing/sim_disc.h"
#include "testing/temp_folder.h"

namespace corvane {
namespace {

/// The text between `before` and `after` in `text`, after `from`.
std::string Between(const std::string& text, const std::string& before, const std::string& after) {
  const size_t start = text.find(before);
  if (start == std::string::npos) return "<no " + before + ">";
  const size_t end = text.find(after, start + before.size());
  return text.substr(start + before.size(), end - start - before.size());
}

TEST(PreviewTest, TimePressesAndWarningsAreCorvaneSimsForTheSameFiles) {
  const struct {
    const char* name;
    std::vector<std::string> sim_args;
    RunOptions options;
    std::string ini;
  } cases[] = {
      {"keyboard codes", {"titles.txt"}, {}, "CommandDelay=0\r\n"},
      {"character keys", {"titles.txt"}, {}, "UseKeybRemoteCodes=0\r\nStopDelay=7\r\n"},
      {"chosen tracks", {"--tracks", "2-", "titles.txt"}, {}, ""},
  };
  for (auto c : cases) {
    SCOPED_TRACE(c.name);
    if (c.sim_args.size() == 3) {
      std::string error;
      c.options.tracks = TrackList::Parse(c.sim_args[1], error);
    }
    const SimSetup files = test::TitlesAndSettings("Hits, Vol. 2\r\nAA\r\n3) Finale\r\n", c.ini);
    std::ostringstream out, err;
    ASSERT_EQ(RunSimCommand(c.sim_args, out, err, files), 0) << err.str();
    const std::string sim = out.str();

    const Preview preview = MakePreview({"titles.txt"}, c.options, files);
    ASSERT_TRUE(preview.Sends());
    const std::string text = PreviewText(preview);
    EXPECT_EQ(Between(text, " takes ", "\n"), Between(sim, "Sending takes ", " on a real deck"));
    EXPECT_EQ(Between(text, " in ", " key presses"), Between(sim, "on a real deck, in ", " key"));
    std::string sim_warnings = Between(sim, "Warnings:", "Remember");
    std::string warnings;
    for (const std::string& warning : preview.report.warnings) warnings += "\n  " + warning;
    EXPECT_EQ(warnings + "\n", sim_warnings == " none.\n" ? "\n" : sim_warnings);
    for (const std::string& warning : preview.report.warnings) {
      EXPECT_NE(text.find("corvane: warning: " + warning + "\n"), std::string::npos) << text;
    }
  }
}

// A file that was not UTF-8 was read as Windows-1250 with no word before a run; now a code page
// found from the bytes is named before anything is sent, and a close call is a warning.
TEST(PreviewTest, ACodePageFoundFromTheBytesIsNamedBeforeTheRun) {
  const std::string named = "corvane: the titles file is read as ";
  const struct {
    std::string titles;
    std::string ini;
    std::string line;  ///< the preview's line that names it; empty for none
    bool close;
  } cases[] = {
      {"\xEF\xDE\xC9 \xDE\xC5\xD2\xCE\xD9\xC5\r\n", "",
       named + "KOI8-R, found from the file's bytes; CSCodePage names another\n", false},
      {"\xEF\xDE\xC9 \xDE\xC5\xD2\xCE\xD9\xC5\r\n", "CSCodePage=KOI8-R\r\n", "", false},
      {"P\xC3\xADse\xC5\x88\r\n", "", "", false},  // UTF-8
      {"Plain\r\n", "", "", false},
      // "ПОДМОСКОВНЫЕ" in Windows-1251 is Russian in small letters in KOI8-R too.
      {"\xCF\xCE\xC4\xCC\xCE\xD1\xCA\xCE\xC2\xCD\xDB\xC5\r\n", "", named, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.titles);
    const std::string text =
        PreviewText(MakePreview({"titles.txt"}, {}, test::TitlesAndSettings(c.titles, c.ini)));
    if (c.line.empty()) {
      EXPECT_EQ(text.find(named), std::string::npos) << text;
    } else {
      EXPECT_NE(text.find(c.line), std::string::npos) << text;
    }
    EXPECT_EQ(text.find(", a close call: it reads as well in ") != std::string::npos, c.close)
        << text;
  }
}

TEST(PreviewTest, NothingToSendForUsageVersionAndAMissingFile) {
  const SimSetup files = test::TitlesAndSettings("Disc\r\n", "");
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{}, {"--version"}, {"a", "b"}, {"missing.txt"}}) {
    EXPECT_FALSE(MakePreview(args, {}, files).Sends()) << testing::PrintToString(args);
  }
}

/// Notes what the terminal's title is set to.
std::vector<std::string> Titles(const std::string& terminal) {
  std::vector<std::string> titles;
  for (size_t at = terminal.find("\x1b]2;"); at != std::string::npos;
       at = terminal.find("\x1b]2;", at + 1)) {
    titles.push_back(terminal.substr(at + 4, terminal.find('\x07', at) - at - 4));
  }
  return titles;
}

TEST(ProgressTest, TerminalTitleCountsTitlesAndTheTimeLeftOnThePreviewsSchedule) {
  const Preview preview =
      MakePreview({"titles.txt"}, {}, test::TitlesAndSettings("Disc\r\nOne\r\nTwo\r\n", ""));
  ASSERT_EQ(preview.run.sent_titles.size(), 3u);
  std::ostringstream terminal;
  Progress progress(terminal, preview);
  for (uint8_t track = 0; track < 3; ++track) progress.OnTitleStart({track, "x", 1, 1});
  progress.OnRunEnd({});
  const std::vector<std::string> expected = {
      "corvane: title 1 of 3, " + MinutesAndSeconds(preview.run.end) + " left",
      "corvane: title 2 of 3, " +
          MinutesAndSeconds(preview.run.end - preview.run.sent_titles[0].end) + " left",
      "corvane: title 3 of 3, " +
          MinutesAndSeconds(preview.run.end - preview.run.sent_titles[1].end) + " left"};
  EXPECT_EQ(Titles(terminal.str()), expected);
  // The terminal's own title is saved before the first and given back at the end.
  EXPECT_EQ(terminal.str().rfind("\x1b[22;2t", 0), 0u);
  EXPECT_TRUE(terminal.str().ends_with("\x1b[23;2t"));
  EXPECT_EQ(MinutesAndSeconds(61 * kUnitsPerSecond + kUnitsPerMillisecond), "1:02");
  EXPECT_EQ(MinutesAndSeconds(0), "0:00");
}

}  // namespace
}  // namespace corvane
