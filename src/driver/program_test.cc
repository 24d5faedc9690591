// SPDX-License-Identifier: MIT
#include "driver/program.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "deck/virtual_deck.h"
#include "entry/char_mode_entry.h"
#include "platform/program_exit.h"
#include "platform/sim/simulation.h"
#include "remote/key_codes.h"
#include "testing/option_transmitter.h"
#include "testing/recording_output.h"

namespace corvane {
namespace {

using Codes = std::vector<std::string>;

/// Notes every code the program sends (as its observer) or a title entry sends (as its output),
/// with the time its play ended.
class CodeRecorder final : public RunObserver, public CodeOutput {
 public:
  explicit CodeRecorder(Simulation& sim) : sim_(sim) {}
  void OnCode(const SentCode& code) override { SendCode(code.bits); }
  void SendCode(std::string_view code) override {
    codes.emplace_back(code);
    ends.push_back(sim_.now());
  }
  void SendShaped(std::string_view code, const CodeShape&) override { SendCode(code); }
  Codes codes;
  std::vector<MachineTime> ends;

 private:
  Simulation& sim_;
};

struct RunResult {
  int exit_code = -1;
  std::string console;
  std::string err;
  Codes codes;
  std::vector<MachineTime> code_ends;
  std::vector<uint16_t> waits;  // every wait of a run, in order, in milliseconds
};

struct RunSetup {
  std::string titles;
  std::string ini;  // contents of Corvane.ini
  std::vector<std::string> args = {"titles.txt"};
  std::vector<MachineTime> esc_at = {};
  std::string titles_name = "titles.txt";
  RunOptions options = {};
  std::map<std::string, std::string> files = {};  // more files, by name
};

RunResult RunProgram(const RunSetup& setup) {
  Simulation sim(setup.args);
  sim.AddFile(setup.titles_name, setup.titles);
  sim.AddFile("Corvane.ini", setup.ini);
  for (const auto& [name, bytes] : setup.files) sim.AddFile(name, bytes);
  for (MachineTime t : setup.esc_at) sim.ScriptKey(t, Dos::kEsc);
  CodeRecorder recorder(sim);
  std::ostringstream err;
  RunResult result;
  result.exit_code = RunCorvane(sim.dos(), sim.pc(), err, recorder, setup.options);
  result.console = sim.console();
  result.err = err.str();
  result.codes = recorder.codes;
  result.code_ends = recorder.ends;
  for (const Simulation::Wait& wait : sim.waits()) result.waits.push_back(wait.ms);
  return result;
}

// Console text, built from its pieces.

std::string Separator() {
  return std::string(79, '-') + "\n";
}

std::string Banner() {
  return "\n\n" + Separator() + std::string(33, ' ') + "Corvane v 2.0\n" + Separator();
}

std::string Sending() {
  return "Sending data to MiniDisc (press <Esc> to exit)\n" + Separator();
}

/// A whole run that reached the end of the titles file, with one console line per title.
std::string FullRun(const std::vector<std::string>& title_lines) {
  std::string text = Banner() + Sending();
  for (const std::string& line : title_lines) text += line + "\n";
  return text + Separator();
}

// Codes, built from the deck's keys.

/// The keyboard code of one title character: its eight bits, least significant first, then the
/// fixed tail.
std::string ExpectedKeybCode(char c) {
  std::string bits;
  for (int k = 0; k < 8; ++k) bits += ((static_cast<uint8_t>(c) >> k) & 1) ? '1' : '0';
  return bits + "101110000110";
}

Codes ExpectedKeybCodes(std::string_view title) {
  Codes codes;
  for (char c : title) codes.push_back(ExpectedKeybCode(c));
  return codes;
}

std::string Key(int n) {
  return std::string(TrackKeyCode(n));
}

/// The codes of one title: stop, the track selection (none for the disc title), name entry
/// opened, the characters, name entry closed.
Codes TitleCodes(const Codes& selection, const Codes& characters) {
  Codes codes = {std::string(StopCode)};
  if (!selection.empty()) {
    codes.insert(codes.end(), selection.begin(), selection.end());
    codes.emplace_back(AfterTrackCode);
  }
  codes.emplace_back(NameModeCode);
  codes.insert(codes.end(), characters.begin(), characters.end());
  codes.emplace_back(NameModeCode);
  return codes;
}

/// The codes of a whole run: the titles, then the closing stop.
Codes RunCodes(std::initializer_list<Codes> titles) {
  Codes codes;
  for (const Codes& title : titles) codes.insert(codes.end(), title.begin(), title.end());
  codes.emplace_back(StopCode);
  return codes;
}

TEST(ProgramTest, WrongArgumentCountShowsUsageWithoutReadingSettings) {
  const std::string usage =
      "Parameters: Corvane <SongTitlesFile>\n"
      "  Structure of SongTitlesFile:\n"
      "    <MiniDisc Title>\n"
      "    [1)] <Title of 1. track>\n"
      "    [2)] <Title of 2. track>\n"
      "    [3)] <Title of 3. track>\n"
      "    ...\n"
      "  Empty lines and lines started with ; are comments (ignored)\n";
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, std::vector<std::string>{"titles.txt", "more.txt"}}) {
    SCOPED_TRACE(args.size());
    const RunResult run = RunProgram({"Disc\r\n", "bad line\r\n", args});
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.console, Banner() + usage + Separator());
    EXPECT_TRUE(run.codes.empty());
  }
}

// The options were read before the program runs, so what it gets after "--" is the titles file,
// however it is named: a file called "--help" is sent, not taken for the usage text.
TEST(ProgramTest, ArgumentNamedLikeAnOptionIsTheTitlesFile) {
  for (const std::string name : {"--help", "-h", "--version", "--print-settings", "./--help",
                                 "--Help", "-v", "--version=1"}) {
    SCOPED_TRACE(name);
    const RunResult run = RunProgram({"Disc\r\n", "", {name}, {}, name});
    EXPECT_EQ(run.console, FullRun({" MD) Disc"}));
  }
}

TEST(ProgramTest, MissingTitlesFileIsNamedAsTyped) {
  const RunResult run = RunProgram({"", "bad line\r\n", {"Sub/My Titles.TXT"}});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.console, Banner() + "Error in ini file - on line: 1\n" + Separator() +
                             "Error - File \"Sub/My Titles.TXT\" not found.\n" + Separator());
  EXPECT_TRUE(run.codes.empty());
}

TEST(ProgramTest, FileWithoutTitlesOnlyStopsTheDeck) {
  for (const std::string titles : {"", "; a comment\r\n\r\n   \r\n\t;x\r\n"}) {
    SCOPED_TRACE(titles);
    const RunResult run = RunProgram({titles, ""});
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.console, FullRun({}));
    EXPECT_EQ(run.codes, RunCodes({}));
  }
}

TEST(ProgramTest, DiscTitleSelectsNoTrack) {
  const RunResult run = RunProgram({"My Disc\r\n", ""});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.console, FullRun({" MD) My Disc"}));
  EXPECT_EQ(run.codes, RunCodes({TitleCodes({}, ExpectedKeybCodes("My Disc"))}));
}

TEST(ProgramTest, NumberedFirstLineLeavesOutTheDiscTitle) {
  const RunResult run = RunProgram({"5) Song\r\nNext", ""});
  EXPECT_EQ(run.console, FullRun({"  5) Song", "  6) Next"}));
  EXPECT_EQ(run.codes, RunCodes({TitleCodes({Key(5)}, ExpectedKeybCodes("Song")),
                                 TitleCodes({Key(6)}, ExpectedKeybCodes("Next"))}));
}

TEST(ProgramTest, UnnumberedLinesFollowThePreviousTitle) {
  const RunResult run =
      RunProgram({"Disc\r\n7) Seven\r\n; between\r\nEight\r\n\r\n2) Two\r\nThree\r\n", ""});
  EXPECT_EQ(run.console,
            FullRun({" MD) Disc", "  7) Seven", "  8) Eight", "  2) Two", "  3) Three"}));
  EXPECT_EQ(run.codes, RunCodes({TitleCodes({}, ExpectedKeybCodes("Disc")),
                                 TitleCodes({Key(7)}, ExpectedKeybCodes("Seven")),
                                 TitleCodes({Key(8)}, ExpectedKeybCodes("Eight")),
                                 TitleCodes({Key(2)}, ExpectedKeybCodes("Two")),
                                 TitleCodes({Key(3)}, ExpectedKeybCodes("Three"))}));
}

TEST(ProgramTest, PrefixIsFiveCharactersWide) {
  const std::string tens(TensCode);
  const RunResult run = RunProgram({"4) a\r\n25) b\r\n100) c\r\n", ""});
  EXPECT_EQ(run.console, FullRun({"  4) a", " 25) b", "100) c"}));
  EXPECT_EQ(run.codes,
            RunCodes({TitleCodes({Key(4)}, ExpectedKeybCodes("a")),
                      TitleCodes({Key(25)}, ExpectedKeybCodes("b")),
                      TitleCodes({tens, tens, Key(1), Key(10), Key(10)}, ExpectedKeybCodes("c"))}));
}

TEST(ProgramTest, EmptyTitleOpensAndClosesTheNameEntry) {
  const RunResult run = RunProgram({"4)\r\n", ""});
  EXPECT_EQ(run.console, FullRun({"  4) "}));
  EXPECT_EQ(run.codes, RunCodes({TitleCodes({Key(4)}, {})}));
}

TEST(ProgramTest, NoTrackAfter255) {
  const std::string tens(TensCode);
  const Codes select255 = {tens, tens, Key(2), Key(5), Key(5)};
  const RunResult run = RunProgram({"255) Last\r\nMore\r\nAgain\r\n3) Three\r\nFour\r\n", ""});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.console, FullRun({"255) Last", "Error - no track after 255, title skipped: More",
                                  "Error - no track after 255, title skipped: Again", "  3) Three",
                                  "  4) Four"}));
  EXPECT_EQ(run.codes, RunCodes({TitleCodes(select255, ExpectedKeybCodes("Last")),
                                 TitleCodes({Key(3)}, ExpectedKeybCodes("Three")),
                                 TitleCodes({Key(4)}, ExpectedKeybCodes("Four"))}));
}

TEST(ProgramTest, CharacterModeEntryWhenKeyboardCodesAreOff) {
  Simulation scratch;
  CodeRecorder entry(scratch);
  Settings settings;
  settings.UseKeybRemoteCodes = false;
  EnterTitleByCharModes(scratch.dos(), entry, settings.ChangeTitleModeDelay, "Ab 1");
  ASSERT_NE(entry.codes, ExpectedKeybCodes("Ab 1"));

  const RunResult run = RunProgram({"1) Ab 1\r\n", "UseKeybRemoteCodes=0\r\n"});
  EXPECT_EQ(run.console, FullRun({"  1) Ab 1"}));
  EXPECT_EQ(run.codes, RunCodes({TitleCodes({Key(1)}, entry.codes)}));
}

TEST(ProgramTest, EscDuringATitleStopsAtOnce) {
  const RunSetup setup = {"Disc\r\n1) One\r\n2) Two\r\n3) Three\r\n", ""};
  const RunResult whole = RunProgram(setup);
  // Codes of the disc title and track 1, then stop, track key 2, after-track, name entry: the
  // next one is the 'T' of track 2.
  const size_t t_code = TitleCodes({}, ExpectedKeybCodes("Disc")).size() +
                        TitleCodes({Key(1)}, ExpectedKeybCodes("One")).size() + 4;
  ASSERT_EQ(whole.codes[t_code], ExpectedKeybCode('T'));

  RunSetup with_esc = setup;
  with_esc.esc_at = {whole.code_ends[t_code] - 1};  // while the 'T' is played
  const RunResult run = RunProgram(with_esc);
  EXPECT_EQ(run.exit_code, 0);
  const std::string console = FullRun({" MD) Disc", "  1) One"});
  EXPECT_EQ(run.console, console.substr(0, console.size() - Separator().size()) + "  2) Tw");
  EXPECT_EQ(run.codes, Codes(whole.codes.begin(), whole.codes.begin() + t_code + 1));
}

TEST(ProgramTest, AccentedLettersArriveWithoutDiacritics) {
  const RunResult run = RunProgram({"1) P\xED\x73\x65\xF2\r\n", ""});
  EXPECT_EQ(run.console, FullRun({"  1) Pisen"}));
  EXPECT_EQ(run.codes, RunCodes({TitleCodes({Key(1)}, ExpectedKeybCodes("Pisen"))}));
}

TEST(ProgramTest, Utf8TitlesBecomePlainLetters) {
  // "1) Píseň", "Москва", a Latin-1 byte that is no UTF-8, and a comment in Polish.
  const RunResult run =
      RunProgram({"1) P\xC3\xADse\xC5\x88\r\n\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0\r\n"
                  "; \xC5\x81\xC3\xB3"
                  "d\xC5\xBA\r\nCaf\xE9\r\n",
                  "CSCodePage=utf8\r\n"});
  EXPECT_EQ(run.console, FullRun({"  1) Pisen", "  2) Moskva", "  3) Caf?"}));
  EXPECT_EQ(run.codes, RunCodes({TitleCodes({Key(1)}, ExpectedKeybCodes("Pisen")),
                                 TitleCodes({Key(2)}, ExpectedKeybCodes("Moskva")),
                                 TitleCodes({Key(3)}, ExpectedKeybCodes("Caf?"))}));
}

// A regression: the whole line was transliterated before it was parsed, so an ellipsis became
// the '.' of a track number and a no-break space let ';' begin a comment.
TEST(ProgramTest, LineIsParsedAsWrittenAndOnlyItsTitleTransliterated) {
  struct Case {
    const char* name;
    std::string titles, ini;
    std::vector<std::string> console;
  };
  const Case cases[] = {
      {"a Win1250 ellipsis",
       "Disc\r\n3\x85 Strike\r\n",
       "CSCodePage=Win1250\r\n",
       {" MD) Disc", "  1) 3... Strike"}},
      {"a UTF-8 ellipsis",
       "Disc\r\n3\xE2\x80\xA6 Strike\r\n",
       "",
       {" MD) Disc", "  1) 3... Strike"}},
      {"a no-break space before ';'",
       "Disc\r\n\xA0;x\r\nNext\r\n",
       "",
       {" MD) Disc", "  1)  ;x", "  2) Next"}},
      {"a UTF-8 no-break space before ';'",
       "Disc\r\n\xC2\xA0;x\r\nNext\r\n",
       "",
       {" MD) Disc", "  1)  ;x", "  2) Next"}},
      {"a prefix stays", "4) \xC5\xBD\r\n", "", {"  4) Z"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RunProgram({c.titles, c.ini}).console, FullRun(c.console));
  }
}

TEST(ProgramTest, ByteOrderMarkMakesAFileUtf8WhateverTheSetting) {
  // Were the mark part of the first line, its prefix would not count.
  const std::string titles =
      "\xEF\xBB\xBF"
      "5) \xC5\x81\xC3\xB3"
      "d\xC5\xBA\r\nStra\xC3\x9F"
      "e\r\n";
  for (const std::string ini : {"", "CSCodePage=Kamenicky\r\n", "CSCodePage=UTF8\r\n"}) {
    SCOPED_TRACE(ini);
    const RunResult run = RunProgram({titles, ini});
    EXPECT_EQ(run.console, FullRun({"  5) Lodz", "  6) Strasse"}));
  }
}

TEST(ProgramTest, DosCodePagesKeepTheirByteTables) {
  // The same three bytes in each code page: ED is a letter of Win1250, of Latin2 and of
  // Kamenicky (φ), C3 one of Win1250 only (Ă), AD one of Latin2 only (ş); C3 AD is one letter
  // of UTF-8. What has no plain form keeps its byte.
  const struct {
    std::string ini;
    std::string title;
  } cases[] = {
      {"CSCodePage=Win1250\r\n", "iA-"},           // í Ă and the soft hyphen in Win1250
      {"CSCodePage=Latin2\r\n", "Y\xC3s"},         // Ý, a box corner and ş in Latin2
      {"CSCodePage=Kamenicky\r\n", "f\xC3\xAD"},   // φ (BGN: f), a box corner and §
      {"CSCodePage=UTF8\r\n", "?i"},               // a lead byte without its trail, then í
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ini);
    EXPECT_EQ(RunProgram({"\xED\xC3\xAD\r\n", c.ini}).console, FullRun({" MD) " + c.title}));
  }
}

TEST(ProgramTest, DriverWaitsComeAfterTheirCodes) {
  // Every code is preceded by the 65 ms command delay; the driver's own waits follow the stop,
  // the track keys and both name-entry codes. Zero waits are not waited at all.
  const RunResult defaults = RunProgram({"3) Ab\r\n", ""});
  EXPECT_EQ(defaults.waits, (std::vector<uint16_t>{65, 65, 65, 65, 250, 65, 65, 65, 65}));

  const RunResult own = RunProgram({"3) Ab\r\n",
                                    "StopDelay=1\r\nSelectTrackDelay=2\r\nSetNameModeDelay=3\r\n"
                                    "ReSetNameModeDelay=4\r\nCommandDelay=10\r\n"});
  EXPECT_EQ(own.waits, (std::vector<uint16_t>{10, 1, 10, 2, 10, 10, 3, 10, 10, 10, 4, 10, 1}));
  EXPECT_EQ(own.codes, RunCodes({TitleCodes({Key(3)}, ExpectedKeybCodes("Ab"))}));
}

TEST(ProgramTest, TheDecksProfileSetsItsAddressItsCharactersAndUnderDeckTimingFramesAndWaits) {
  RunSetup setup{"ab\r\n", "Deck=mine.deck\r\nTiming=deck\r\n"};
  setup.files["mine.deck"] =
      "Description=t\nAddress=7\nFramesPerPress=2\nPressPause=20\nStopWait=1\nTrackWait=2\n"
      "NameOpenWait=3\nNameCloseWait=4\nModeWait=5\nKeyboardCharacters=0x41-0x5A\n"
      "Substitutes=0x61:0x41\n";
  const RunResult run = RunProgram(setup);
  // Address 7 in place of 15; 'a' becomes 'A', 'b' a space.
  const std::string stop = "000101011100";
  const std::string name = "001111011100";
  EXPECT_EQ(run.codes,
            (Codes{stop, name, ExpectedKeybCode('A'), ExpectedKeybCode(' '), name, stop}));
  EXPECT_EQ(run.waits, (std::vector<uint16_t>{20, 1, 20, 3, 20, 20, 20, 4, 20, 1}));
  // Three frames each: the two the deck needs and one more.
  EXPECT_EQ(run.code_ends[0], Ms(20) + test::PlayingTime(stop, 3));
  EXPECT_EQ(run.console, FullRun({" MD) ab"}));

  // The same profile under the DOS program's timing: its three frames and its delays.
  setup.ini = "Deck=mine.deck\r\n";
  const RunResult dos = RunProgram(setup);
  EXPECT_EQ(dos.codes, run.codes);
  EXPECT_EQ(dos.waits, (std::vector<uint16_t>{65, 65, 250, 65, 65, 65, 65}));
  EXPECT_EQ(dos.code_ends[0], Ms(65) + test::PlayingTime(stop, 3));

  setup.options.timing = TimingDos;
  setup.ini = "Deck=mine.deck\r\nTiming=deck\r\n";
  EXPECT_EQ(RunProgram(setup).waits, dos.waits);
}

TEST(ProgramTest, ADeckWithoutKeyboardCodesIsTypedWithItsCharacterKeys) {
  RunSetup setup{"ab\r\n", ""};
  setup.files["keys.deck"] = "Description=t\nKeyboardCodes=0\n";
  setup.options.deck = "keys.deck";
  const RunResult run = RunProgram(setup);
  RunSetup char_modes{"ab\r\n", "UseKeybRemoteCodes=0\r\n"};
  EXPECT_EQ(run.codes, RunProgram(char_modes).codes);
  EXPECT_EQ(run.err,
            "corvane: the deck keys.deck has no keyboard codes: titles go as character "
            "keys\n");
}

TEST(ProgramTest, ADeckProfileThatCannotBeHadEndsTheRunWithOneBeforeAnyCode) {
  RunSetup setup{"ab\r\n", ""};
  setup.files["bad.deck"] = "Description=t\nFramesPerPress=two\n";
  setup.options.deck = "bad.deck";
  const RunResult run = RunProgram(setup);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err,
            "corvane: bad.deck: line 2: FramesPerPress is a whole number from 1 to 5, "
            "not \"two\"\n");
  EXPECT_EQ(run.console, Banner());
  EXPECT_TRUE(run.codes.empty());
}

TEST(ProgramTest, DeckEndsWithEveryTitleInBothEntryMethods) {
  const std::map<int, std::string> tracks = {
      {1, "Intro"}, {2, "Song 2"}, {30, "Thirty"}, {31, "Next One"}, {100, "Live at 9"}};
  for (const std::string ini : {"", "UseKeybRemoteCodes=0\r\n"}) {
    SCOPED_TRACE(ini);
    Simulation sim({"titles.txt"});
    sim.AddFile("titles.txt",
                "Best Of\r\nIntro\r\nSong 2\r\n30) Thirty\r\nNext One\r\n100. Live at 9\r\n");
    sim.AddFile("Corvane.ini", ini);
    deck::VirtualDeck deck;
    sim.AttachDevice(Settings{}.PortLPT, &deck);
    std::ostringstream err;
    RunObserver no_observer;
    ASSERT_EQ(RunCorvane(sim.dos(), sim.pc(), err, no_observer), 0);
    deck.Finish(sim.now());
    EXPECT_EQ(deck.disc_title(), "Best Of");
    EXPECT_EQ(deck.track_titles(), tracks);
    EXPECT_EQ(deck.warning_texts(), std::vector<std::string>{});
    EXPECT_EQ(deck.damaged_frames(), 0);
  }
}

RunOptions Tracks(const std::string& text) {
  std::string error;
  return {TrackList::Parse(text, error)};
}

TEST(ProgramTest, ChosenTracksAreSentAsAWholeRunSendsThemThenTheClosingStop) {
  const std::string titles = "Disc\r\n1) One\r\nTwo\r\n7) Seven\r\n255) Last\r\nMore\r\n";
  const Codes disc = TitleCodes({}, ExpectedKeybCodes("Disc"));
  const Codes two = TitleCodes({Key(2)}, ExpectedKeybCodes("Two"));
  const Codes seven = TitleCodes({Key(7)}, ExpectedKeybCodes("Seven"));
  const std::string tens(TensCode);
  const Codes last = TitleCodes({tens, tens, Key(2), Key(5), Key(5)}, ExpectedKeybCodes("Last"));
  const struct {
    std::string tracks;
    std::string console;
    Codes codes;
  } cases[] = {
      {"0,2,7-",
       FullRun({" MD) Disc", "  2) Two", "  7) Seven", "255) Last",
                "Error - no track after 255, title skipped: More"}),
       RunCodes({disc, two, seven, last})},
      {"7,2-2,255", FullRun({"  2) Two", "  7) Seven", "255) Last"}), RunCodes({two, seven, last})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tracks);
    const RunResult run =
        RunProgram({titles, "", {"titles.txt"}, {}, "titles.txt", Tracks(c.tracks)});
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.console, c.console);
    EXPECT_EQ(run.codes, c.codes);
  }
}

// A title that would need a track after 255 is on no track, but a selection that runs to the end
// takes it as a whole run meets it: "0-" is the whole run, console line for console line.
TEST(ProgramTest, TracksToTheEndKeepTheLinesOfTitlesSkippedAfter255) {
  const std::string titles = "Disc\r\n255) Last\r\nMore\r\nAgain\r\n3) Three\r\nFour\r\n";
  const RunResult whole = RunProgram({titles, ""});
  ASSERT_NE(whole.console.find("title skipped: Again\n  3) Three\n"), std::string::npos)
      << whole.console;
  const RunResult all = RunProgram({titles, "", {"titles.txt"}, {}, "titles.txt", Tracks("0-")});
  EXPECT_EQ(all.console, whole.console);
  EXPECT_EQ(all.codes, whole.codes);
}

TEST(ProgramTest, TracksThatSelectNoTitleAreAUsageErrorBeforeAnyCode) {
  const RunResult run = RunProgram(
      {"Disc\r\nOne\r\nTwo\r\n", "", {"titles.txt"}, {}, "titles.txt", Tracks("1,3,5-")});
  EXPECT_EQ(run.exit_code, kUsageExitCode);
  EXPECT_EQ(run.err, "corvane: --tracks: titles.txt has no title for 3, 5-\n");
  EXPECT_EQ(run.console, Banner() + Sending());
  EXPECT_TRUE(run.codes.empty());
}

TEST(ProgramTest, PrintSettingsTellsEachSettingAndWhereItCameFrom) {
  RunOptions settings;
  settings.print_settings = true;
  const RunResult run = RunProgram({"Disc\r\n",
                                    "PortLPT=$278\r\nOops\r\ncscodepage = utf-8\r\nportlpt=632\r\n",
                                    {"titles.txt"},
                                    {},
                                    "titles.txt",
                                    settings});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_TRUE(run.codes.empty());
  EXPECT_EQ(run.console, "Error in ini file - on line: 2\n" + Separator() +
                             "CSCodePage=UTF8             Corvane.ini, line 3\n"
                             "PortLPT=632                 Corvane.ini, line 4\n"
                             "Transmitter=parport         default\n"
                             "IrCarrier=40000             default\n"
                             "BroadlinkDiscovery=255.255.255.255 default\n"
                             "TasmotaUser=admin           default\n"
                             "TasmotaPassword=            default\n"
                             "MqttUser=                   default\n"
                             "MqttPassword=               default\n"
                             "MqttTls=0                   default\n"
                             "UseKeybRemoteCodes=1        default\n"
                             "CommandDelay=65             default\n"
                             "StopDelay=0                 default\n"
                             "SelectTrackDelay=0          default\n"
                             "SetNameModeDelay=250        default\n"
                             "ReSetNameModeDelay=0        default\n"
                             "ChangeTitleModeDelay=860    default\n"
                             "Deck=                       default (the deck the DOS program was "
                             "written for)\n"
                             "Timing=dos                  default\n");

  RunOptions lirc = settings;
  lirc.transmitter = test::OptionTransmitter("lirc");
  const RunResult option =
      RunProgram({"Disc\r\n", "Transmitter=/dev/lirc1\r\n", {}, {}, "titles.txt", lirc});
  EXPECT_NE(option.console.find("\nTransmitter=lirc            option --transmitter (the infrared "
                                "transmitter /dev/lirc0)\n"),
            std::string::npos)
      << option.console;
}

TEST(ProgramTest, PrintSettingsShowsTheNetworkDeviceAndNeverThePassword) {
  struct Case {
    std::string ini;
    std::vector<std::string> lines;  // each must be in the output
  } const cases[] = {
      {"Transmitter=tasmota:10.0.0.7\r\nTasmotaPassword=Secret 1=2\r\n",
       {"Transmitter=tasmota:10.0.0.7 Corvane.ini, line 1 (the Tasmota device at 10.0.0.7)\n",
        "TasmotaPassword=********    Corvane.ini, line 2\n"}},
      {"Transmitter=broadlink\r\nBroadlinkDiscovery=192.168.1.255\r\n",
       {"Transmitter=broadlink       Corvane.ini, line 1 (the Broadlink device that answers at "
        "192.168.1.255)\n"}},
      {"Transmitter=BROADLINK:rm4.local\r\n",
       {"Transmitter=broadlink:rm4.local Corvane.ini, line 1 (the Broadlink device at "
        "rm4.local)\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ini);
    RunOptions settings;
    settings.print_settings = true;
    const RunResult run = RunProgram({"Disc\r\n", c.ini, {}, {}, "titles.txt", settings});
    for (const std::string& line : c.lines) {
      EXPECT_NE(run.console.find(line), std::string::npos) << run.console;
    }
    EXPECT_EQ(run.console.find("Secret"), std::string::npos) << run.console;
  }
}

// The error comes where the read meets it: after the sending line and its separator even when
// the first read fails, as the look at the file's start for UTF-8 must not bring it forward.
TEST(ProgramTest, ReadErrorInTheTitlesFileIsARunTimeErrorAtItsPlace) {
  const struct {
    long fail_after;
    std::string console;
  } cases[] = {
      {0, Banner() + Sending()},
      {6, Banner() + Sending() + " MD) Disc\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fail_after);
    Simulation sim({"titles.txt"});
    sim.AddFile("titles.txt", "Disc\r\nOne\r\n", c.fail_after);
    sim.AddFile("Corvane.ini", "");
    std::ostringstream err;
    RunObserver no_observer;
    EXPECT_EQ(RunCorvane(sim.dos(), sim.pc(), err, no_observer),
              static_cast<int>(Fault::kReadError));
    EXPECT_EQ(err.str().rfind("corvane: run-time error: ", 0), 0u) << err.str();
    EXPECT_EQ(sim.console(), c.console);
  }
}

}  // namespace
}  // namespace corvane
