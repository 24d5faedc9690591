// SPDX-License-Identifier: MIT
#include "app/sim_run.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "deck/virtual_deck.h"
#include "driver/program.h"
#include "testing/sim_disc.h"

namespace corvane {
namespace {

using test::SimulateDisc;
using test::TitlesAndSettings;

/// "Čech", "Příliš žluťoučký kůň" in one code page's bytes.
struct CodePageCase {
  const char* name;
  const char* cech;
  const char* prilis;
};

constexpr CodePageCase kCodePages[] = {
    {"Latin2",
     "\xAC"
     "ech",
     "P\xFD\xA1li\xE7 \xA7lu\x9Cou\x9Fk\xEC k\x85\xE5"},
    {"Win1250",
     "\xC8"
     "ech",
     "P\xF8\xEDli\x9A \x9Elu\x9Dou\xE8k\xFD k\xF9\xF2"},
    {"Kamenicky",
     "\x80"
     "ech",
     "P\xA9\xA1li\xA8 \x91lu\x9Fou\x87k\x98 k\x96\xA4"},
};

TEST(SimRunTest, WholeDiscReachesTheDeckInEveryCodePageAndEntryMethod) {
  for (const CodePageCase& page : kCodePages) {
    for (const char* keyb : {"1", "0"}) {
      SCOPED_TRACE(std::string(page.name) + " UseKeybRemoteCodes=" + keyb);
      const std::string titles =
          std::string(page.cech) + "\r\n" + page.prilis + "\r\n; a comment\r\n3) Ab 12 (live)\r\n";
      const std::string ini =
          std::string("CSCodePage=") + page.name + "\r\nUseKeybRemoteCodes=" + keyb + "\r\n";
      const SimRun run = SimulateDisc(titles, ini);
      EXPECT_EQ(run.exit_code, 0);
      EXPECT_EQ(run.disc_title, "Cech");
      EXPECT_EQ(run.track_titles,
                (std::map<int, std::string>{{1, "Prilis zlutoucky kun"}, {3, "Ab 12 (live)"}}));
      EXPECT_TRUE(run.deck_warnings.empty());
      EXPECT_EQ(run.settings.UseKeybRemoteCodes, keyb[0] == '1');
    }
  }
}

TEST(SimRunTest, ConsoleIsTheProgramsOwnAndTheDeckSitsAtThePortOfTheSettings) {
  const std::string titles = "Disc\r\nOne\r\n";
  const std::string ini = "PortLPT=$278\r\nCommandDelay=bad\r\n";
  Simulation plain({"titles.txt"});
  TitlesAndSettings(titles, ini)(plain);
  std::ostringstream err;
  RunObserver no_observer;
  ASSERT_EQ(RunCorvane(plain.dos(), plain.pc(), err, no_observer), 0);

  const SimRun run = SimulateDisc(titles, ini);
  EXPECT_EQ(run.console, plain.console());
  EXPECT_EQ(run.end, plain.now());
  EXPECT_EQ(run.settings.PortLPT, 0x278);
  EXPECT_EQ(run.disc_title, "Disc");
  EXPECT_EQ(run.track_titles, (std::map<int, std::string>{{1, "One"}}));
}

/// A Value Change Dump as VcdWriter writes it, read back by the names its header declares: the
/// changes of `data` (8-bit binary values) and of the 1-bit `ir`, with their times (in us).
struct VcdChanges {
  std::vector<PortWrite> data;
  std::vector<std::pair<MachineTime, bool>> ir;
};

VcdChanges ReadVcd(const std::string& text) {
  VcdChanges changes;
  std::map<std::string, std::string> names;  // identifier code -> variable name
  std::istringstream in(text);
  std::string word;
  int64_t us = 0;
  bool in_header = true;  // the header's texts ($date, $version) are no values
  while (in >> word) {
    if (in_header) {
      in_header = word != "$enddefinitions";
      if (word != "$var") continue;
    }
    if (word == "$var") {
      std::string type, size, id, name;
      in >> type >> size >> id >> name;
      names[id] = name;
    } else if (word[0] == '#') {
      us = std::stoll(word.substr(1));
    } else if (word[0] == 'b') {
      std::string id;
      in >> id;
      EXPECT_EQ(names[id], "data");
      const auto value = static_cast<uint8_t>(std::stoul(word.substr(1), nullptr, 2));
      changes.data.push_back({FromNanoseconds(us * 1000), 0x378, value});
    } else if (word[0] == '0' || word[0] == '1') {
      EXPECT_EQ(names[word.substr(1)], "ir");
      changes.ir.emplace_back(FromNanoseconds(us * 1000), word[0] == '1');
    }
  }
  return changes;
}

TEST(SimRunTest, VcdPlaysBackIntoTheSameTitlesAndItsInputWireFollowsTheRegister) {
  std::ostringstream vcd;
  const SimRun run = SimulateDisc("My Disc\r\n12) Song\r\n", "CommandDelay=30\r\n", &vcd);
  const VcdChanges changes = ReadVcd(vcd.str());
  deck::VirtualDeck replay;
  for (const PortWrite& w : changes.data) replay.Write(w.port, w.value, w.time);
  replay.Finish(run.end);
  EXPECT_EQ(replay.disc_title(), "My Disc");
  EXPECT_EQ(replay.track_titles(), run.track_titles);
  EXPECT_EQ(static_cast<int64_t>(replay.presses().size()), run.press_count);
  EXPECT_TRUE(replay.warnings().empty());

  // The wire is high at rest and low exactly while a line is high: each change of the register
  // between zero and not zero is a change of the wire at the same time, and nothing else is.
  std::vector<std::pair<MachineTime, bool>> expected{{0, true}};
  for (const PortWrite& w : changes.data) {
    if ((w.value == 0) != expected.back().second) expected.emplace_back(w.time, w.value == 0);
  }
  EXPECT_GT(expected.size(), 100u);
  EXPECT_EQ(changes.ir, expected);
}

TEST(SimRunTest, ChosenTracksGiveTheDeckExactlyTheirTitles) {
  // Track 2 also has a second title later on: both are sent, as a whole run sends them.
  const std::string titles = "Disc\r\nOne\r\nTwo\r\nThree\r\n2) Deux\r\n9) Nine\r\nTen\r\n";
  std::string error;
  const RunOptions options{TrackList::Parse("0,2,9-", error)};
  std::ostringstream err;
  const SimRun run =
      RunOnVirtualDeck({"titles.txt"}, err, nullptr, TitlesAndSettings(titles, ""), options);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(err.str(), "");
  EXPECT_EQ(run.disc_title, "Disc");
  EXPECT_EQ(run.track_titles, (std::map<int, std::string>{{2, "Deux"}, {9, "Nine"}, {10, "Ten"}}));
  ASSERT_EQ(run.deck_warnings.size(), 1u);
  EXPECT_EQ(run.deck_warnings[0].text, "track 2 titled twice: \"Two\", then \"Deux\"");
}

}  // namespace
}  // namespace corvane
