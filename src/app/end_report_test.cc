// SPDX-License-Identifier: MIT
#include "app/end_report.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <sstream>
#include <string>
#include <vector>

namespace corvane {
namespace {

/// A run of the titles of `planned` that ends after `done` whole titles; with `characters`, the
/// next one is under way and its first characters were echoed.
struct Ending {
  const char* name;
  std::vector<int> planned;
  // Also the index in `planned` of the title under way, if there is one.
  size_t done;
  // With 0 no further title is begun, so the run ends between titles.
  size_t characters;
  RunEnd end;
  // The text of the run's --tracks. When it is absent the report may end its command with an open
  // range such as "4-".
  std::optional<std::string> tracks;
  // The whole text expected on stderr. Tests that compare the result themselves leave it empty.
  std::string report;
};

/// The report of the ending `e`, each title begun with a code (its stop key) and each character
/// typed with one; `options` as corvane passes them.
std::string Report(const Ending& e, const std::vector<int>& doubtful = {},
                   const std::vector<std::string>& options = {}) {
  std::ostringstream err;
  std::optional<TrackList> tracks;
  std::string error;
  if (e.tracks) tracks = TrackList::Parse(*e.tracks, error);
  // The file name holds a space, so each command expected from this helper shows it in single
  // quotes. Stderr is not taken for the console here, so no report starts with an empty line.
  EndReport report(err, e.planned, "My Titles.txt", tracks, false, options);
  // Marked before the first title starts: the report keeps these tracks in a set of their own,
  // which later titles do not clear.
  for (int track : doubtful) report.MayBeWrong(track);
  const std::string text = "Anthem";
  const auto type = [&](const RunTitle& title, size_t characters) {
    report.OnTitleStart(title);
    // This code belongs to no character. It makes the report count something as sent, but leaves
    // the state of the characters alone.
    report.OnCode({"000101011110", &title, std::nullopt});
    for (size_t c = 0; c < characters; ++c) {
      // The echo must come before its code, as in a run: OnCharacter marks the character as
      // unsent, and the code with the same index then marks it as sent. The other way round, an
      // ending by Esc would say that the last character is on the console only.
      report.OnCharacter(title, c);
      report.OnCode({"10000010101110000110", &title, c});
    }
  };
  for (size_t i = 0; i < e.done; ++i) {
    const RunTitle title{static_cast<uint8_t>(e.planned[i]), text, 1, 1};
    type(title, text.size());
    report.OnTitleEnd(title);
  }
  // The title begun here gets no OnTitleEnd, so the report still holds it as the one in progress
  // when the run ends.
  if (e.done < e.planned.size() && e.characters > 0) {
    const RunTitle title{static_cast<uint8_t>(e.planned[e.done]), text, 1, 1};
    type(title, e.characters);
  }
  report.OnRunEnd(e.end);
  return err.str();
}

using How = RunEnd::How;

// The last two members stay empty: no code in doubt and no titles to check. Tests about those set
// them on the result. The report does not read the exit code, so the values given only make the
// ending look like a real one.
RunEnd End(How how, int exit_code, int signal = 0) {
  return {how, exit_code, signal, {}, {}};
}

TEST(EndReportTest, EveryEndSaysHowAndWhatToSendAgain) {
  // Each track number equals its index, so `done` is also the number of the track where the run
  // stopped.
  const std::vector<int> album = {0, 1, 2, 3, 4, 5, 6};
  // In "Esc in track 4" four titles are whole and three characters of "Anthem" went out, so the
  // last index is 2 and the report says character 3, 't'. Tracks 4, 5 and 6 are left and nothing
  // planned lies beyond them, which gives "4-". In "tracks out of order" 2 and 3 are left, but 7
  // and 8 were planned too and are already sent, so the range is closed as "2-3". After the last
  // title nothing is left, and no command is printed.
  const Ending endings[] = {
      {"done", album, 7, 0, End(How::kDone, 0), {}, "corvane: done: 7 titles sent\n"},
      {"Esc in track 4",
       album,
       4,
       3,
       End(How::kEsc, 0),
       {},
       "corvane: stopped by Esc at track 4's character 3 ('t'), with the deck's name entry left "
       "open: finish or cancel it on the deck; 4 titles of 7 sent\n"
       "corvane: to send the rest again: corvane --tracks 4- 'My Titles.txt'\n"},
      {"Esc in the disc title",
       album,
       0,
       1,
       End(How::kEsc, 0),
       {},
       "corvane: stopped by Esc at the disc title's character 1 ('A'), with the deck's name entry "
       "left open: finish or cancel it on the deck; 0 titles of 7 sent\n"
       "corvane: to send the rest again: corvane --tracks 0- 'My Titles.txt'\n"},
      {"Ctrl-C between titles",
       album,
       6,
       0,
       End(How::kBreak, 255),
       {},
       "corvane: stopped by Ctrl-C; 6 titles of 7 sent\n"
       "corvane: to send the rest again: corvane --tracks 6 'My Titles.txt'\n"},
      {"a signal in a title",
       album,
       2,
       2,
       End(How::kSignal, 143, SIGTERM),
       {},
       "corvane: stopped by signal 15 (Terminated) during track 2; 2 titles of 7 sent\n"
       "corvane: to send the rest again: corvane --tracks 2- 'My Titles.txt'\n"},
      {"an error after every title",
       album,
       7,
       0,
       End(How::kRunTimeError, 6),
       {},
       "corvane: stopped by the error above; 7 titles of 7 sent\n"},
      // Chosen tracks: the rest names the tracks left, never a range that takes in others.
      {"chosen tracks",
       {0, 4, 9, 10, 12},
       2,
       1,
       End(How::kEsc, 0),
       "0,4,9-10,12",
       "corvane: stopped by Esc at track 9's character 1 ('A'), with the deck's name entry left "
       "open: finish or cancel it on the deck; 2 titles of 5 sent\n"
       "corvane: to send the rest again: corvane --tracks 9-10,12 'My Titles.txt'\n"},
      {"tracks out of order",
       {0, 7, 8, 2, 3},
       3,
       0,
       End(How::kBreak, 255),
       {},
       "corvane: stopped by Ctrl-C; 3 titles of 5 sent\n"
       "corvane: to send the rest again: corvane --tracks 2-3 'My Titles.txt'\n"},
  };
  for (const Ending& e : endings) {
    // The row's name is added to a failure, since all rows share this line.
    EXPECT_EQ(Report(e), e.report) << e.name;
  }
}

TEST(EndReportTest, BeforeTheFirstCodeItSaysThatNothingWasSent) {
  for (const How how : {How::kRunTimeError, How::kBreak}) {
    std::ostringstream err;
    EndReport report(err, {0, 1, 2}, "out.txt", std::nullopt);
    // No code was reported before the end, so no command is offered although all three titles are
    // still to be sent: the user can simply repeat the original one.
    report.OnRunEnd(End(how, how == How::kBreak ? 255 : 8));
    EXPECT_EQ(err.str(), how == How::kBreak ? "corvane: stopped by Ctrl-C; nothing was sent\n"
                                            : "corvane: stopped by the error above; nothing was "
                                              "sent\n");
  }
}

TEST(EndReportTest, ACodeThatMayOrMayNotHaveGoneOutIsToldAndItsTitleSentAgain) {
  const auto ended_in_doubt = [](size_t done, size_t characters) {
    RunEnd end = End(How::kRunTimeError, 9);
    // Set after End, which leaves no code in doubt.
    end.code_in_doubt = true;
    // The code of the title's stop key when it has no characters yet, else of the last one.
    return Report({"", {0, 1, 2}, done, characters, end, {}, ""});
  };
  // No title was begun, so none is named as wrong. The doubt alone is enough for the command to be
  // given, where a run that surely sent nothing gets none.
  EXPECT_EQ(ended_in_doubt(0, 0),
            "corvane: stopped by the error above; nothing was sent but perhaps the first code\n"
            "corvane: to send the rest again: corvane --tracks 0- 'My Titles.txt'\n");
  // Track 1 is in progress, so the doubt falls on it. It is also the first title not done, but the
  // set of tracks to send holds it once, and with track 2 it becomes "1-".
  EXPECT_EQ(ended_in_doubt(1, 2),
            "corvane: stopped by the error above during track 1; 1 title of 3 sent\n"
            "corvane: titles that may be wrong on the deck: 1\n"
            "corvane: the deck adds what it types to a title it already has: clear these on the "
            "deck before they are sent again\n"
            "corvane: to send the rest again: corvane --tracks 1- 'My Titles.txt'\n");
}

TEST(EndReportTest, ACharacterTheConsoleShowsAndTheDeckDidNotGetIsNamed) {
  // Two characters are enough: the first is echoed and sent, the second only echoed.
  const RunTitle title{3, "Te", 1, 1};
  for (const How how : {How::kEsc, How::kBreak}) {
    std::ostringstream err;
    EndReport report(err, {0, 3}, "t.txt", std::nullopt);
    report.OnTitleStart(title);
    report.OnCode({"000101011110", &title, std::nullopt});
    report.OnCharacter(title, 0);
    // The code of character 0 must not count for character 1: the next OnCharacter resets the
    // mark.
    report.OnCode({"10000010101110000110", &title, 0});
    report.OnCharacter(title, 1);  // echoed, and the run stops before its code
    report.OnRunEnd(End(how, how == How::kEsc ? 0 : 255));
    // Only the text before the first semicolon is compared, which leaves out the count of titles
    // and the command. Esc is looked for between the echo and the code, so the report is sure that
    // the character did not go out; a Ctrl-C may come at another moment, so there it says only
    // that it may not have.
    EXPECT_EQ(err.str().substr(0, err.str().find(';')),
              how == How::kEsc ? "corvane: stopped by Esc at track 3's character 2 ('e', on the "
                                 "console only: it did not go out), with the deck's name entry "
                                 "left open: finish or cancel it on the deck"
                               : "corvane: stopped by Ctrl-C during track 3 (the console shows "
                                 "its character 2 ('e'), which may not have gone out)");
  }
}

TEST(EndReportTest, TheCommandSendsThroughTheSameTransmitter) {
  const Ending stopped = {"Ctrl-C", {0, 1, 2, 3}, 2, 0, End(How::kBreak, 255), {}, ""};
  // Each option is quoted as a word of its own, so only the device with the space gets quotes. The
  // options stand before --tracks.
  EXPECT_EQ(Report(stopped, {}, {"--transmitter", "/dev/lirc 1"}),
            "corvane: stopped by Ctrl-C; 2 titles of 4 sent\n"
            "corvane: to send the rest again: corvane --transmitter '/dev/lirc 1' --tracks 2- "
            "'My Titles.txt'\n");
  EXPECT_EQ(Report(stopped, {}, {"--no-transmitter"}),
            "corvane: stopped by Ctrl-C; 2 titles of 4 sent\n"
            "corvane: to send the rest again: corvane --no-transmitter --tracks 2- 'My "
            "Titles.txt'\n");
}

// Follows the list of doubtful titles in each report that has one.
const std::string kClearFirst =
    "corvane: the deck adds what it types to a title it already has: clear these on the deck "
    "before they are sent again\n";

TEST(EndReportTest, TitlesThatMayBeWrongAreNamedAndSentAgain) {
  const Ending done = {"done", {0, 1, 2, 3}, 4, 0, End(How::kDone, 0), {}, ""};
  // The tracks are given as 2, 0 and reported in ascending order. Track 1 was planned and is not
  // doubtful, so the command says "0,2" and not a range. All titles were sent, hence "them"
  // instead of "the rest".
  EXPECT_EQ(Report(done, {2, 0}),
            "corvane: done: 4 titles sent\n"
            "corvane: titles that may be wrong on the deck: 0, 2\n" +
                kClearFirst +
                "corvane: to send them again: corvane --tracks 0,2 'My Titles.txt'\n");
  // The command joins both reasons for sending again: track 1 may be wrong, and track 3 was never
  // sent. No title is under way, so the Esc line names no character and no open name entry.
  const Ending stopped = {"Esc", {0, 1, 2, 3}, 3, 0, End(How::kEsc, 0), {}, ""};
  EXPECT_EQ(Report(stopped, {1}),
            "corvane: stopped by Esc; 3 titles of 4 sent\n"
            "corvane: titles that may be wrong on the deck: 1\n" +
                kClearFirst +
                "corvane: to send the rest again: corvane --tracks 1,3 'My Titles.txt'\n");
  // A title the deck may have written on a track the run does not send is cleared, not sent.
  EXPECT_EQ(Report(done, {17}),
            "corvane: done: 4 titles sent\n"
            "corvane: titles that may be wrong on the deck: 17\n" +
                kClearFirst);
}

TEST(EndReportTest, TitlesTheLineDamagedAreNamedAndSentAgain) {
  Ending done = {"done", {0, 1, 2, 3}, 4, 0, End(How::kDone, 0), {}, ""};
  // Tracks damaged on the line arrive only with the end of the run, and join those marked by
  // MayBeWrong in one sorted list without duplicates.
  done.end.titles_to_check = {{3, "Anthem"}};
  EXPECT_EQ(Report(done, {1}),
            "corvane: done: 4 titles sent\n"
            "corvane: titles that may be wrong on the deck: 1, 3\n" +
                kClearFirst +
                "corvane: to send them again: corvane --tracks 1,3 'My Titles.txt'\n");
}

TEST(EndReportTest, OnTheConsolesTerminalAReportAfterAnUnfinishedLineStartsOnANewLine) {
  std::ostringstream err;
  // The last argument says that stderr shares the console's terminal. The newline is written only
  // because a title is still in progress at the end.
  EndReport report(err, {0, 1}, "t.txt", std::nullopt, true);
  const RunTitle title{1, "One", 2, 2};
  report.OnTitleStart(title);
  report.OnCode({"000101011110", &title, std::nullopt});
  // Echoed without a code after it, so the report names this character as one that may not have
  // gone out.
  report.OnCharacter(title, 0);
  report.OnRunEnd(End(How::kBreak, 255));
  EXPECT_EQ(err.str(),
            "\ncorvane: stopped by Ctrl-C during track 1 (the console shows its character 1 ('O'), "
            "which may not have gone out); 0 titles of 2 sent\n"
            "corvane: to send the rest again: corvane --tracks 0- t.txt\n");
}

TEST(EndReportTest, ShellWordsNeedQuotesOnlyWhenTheShellWouldSplitOrExpandThem) {
  EXPECT_EQ(ShellWord("titles.txt"), "titles.txt");
  EXPECT_EQ(ShellWord("../discs/a-b_c.txt"), "../discs/a-b_c.txt");
  // A single quote cannot stand inside single quotes, so it closes them, adds an escaped quote and
  // opens them again. The dollar sign and the star need nothing more once quoted.
  EXPECT_EQ(ShellWord("it's $HOME*.txt"), "'it'\\''s $HOME*.txt'");
  // Without the quotes an empty word would vanish from the command line.
  EXPECT_EQ(ShellWord(""), "''");
}

}  // namespace
}  // namespace corvane
