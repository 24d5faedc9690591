// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <sstream>
#include <string>

#include "app/sim_run.h"
#include "deck/deck_profile.h"
#include "driver/settings.h"
#include "testing/deck_profiles.h"
#include "testing/sim_disc.h"

namespace corvane {
namespace {

/// A whole disc: 31 tracks, the tens keys among them, every kind of character, a longest title.
std::string WholeDisc() {
  std::string titles = "Whole Disc [Live]\n";
  for (int track = 1; track <= 29; ++track) titles += "Song " + std::to_string(track) + "\n";
  titles += "30) lower case ~ {x} _\n";
  std::string longest;
  for (int k = 1; longest.size() < 255; ++k) longest += "----" + std::to_string(k % 10);
  return titles + "31) " + longest.substr(0, 255) + "\n";
}

struct Row {
  std::string name;
  std::string text;
};

std::vector<Row> Profiles() {
  std::vector<Row> rows;
  for (const test::TestDeckProfile& p : test::TestDeckProfiles()) rows.push_back({p.name, p.text});
  const std::filesystem::path shipped = CORVANE_DECKS_DIR;
  if (std::filesystem::is_directory(shipped)) {
    for (const auto& entry : std::filesystem::directory_iterator(shipped)) {
      if (entry.path().extension() != ".deck") continue;
      std::ifstream file(entry.path());
      std::stringstream text;
      text << file.rdbuf();
      rows.push_back({entry.path().filename().string(), text.str()});
    }
  }
  return rows;
}

/// The titles a whole disc leaves on the deck, then the deck's warnings.
struct Disc {
  std::string summary;
  std::map<int, std::string> titles;
};

/// The whole disc sent by corvane --deck PROFILE with `timing` to the virtual deck, which plays
/// the profile the program read; the DOS program's timing waits at least the deck's pause.
Disc Send(const Row& row, const deck::DeckProfile& profile, SendTiming timing) {
  const std::string ini =
      "CommandDelay=" + std::to_string(std::max(65, profile.press_pause_ms)) + "\n";
  RunOptions options;
  options.deck = "profile.deck";
  options.timing = timing;
  std::ostringstream err;
  const SimRun run = RunOnVirtualDeck(
      {"titles.txt"}, err, nullptr,
      [&](Simulation& sim) {
        test::TitlesAndSettings(WholeDisc(), ini)(sim);
        sim.AddFile("profile.deck", row.text);
      },
      options);
  EXPECT_EQ(run.exit_code, 0) << err.str();
  EXPECT_TRUE(run.disc_title);
  Disc disc{run.disc_title.value_or("(none)") + "|", run.track_titles};
  disc.titles[0] = run.disc_title.value_or("");
  int used = static_cast<int>(disc.titles[0].size());
  for (const auto& [track, title] : disc.titles) {
    EXPECT_LE(static_cast<int>(title.size()), profile.title_length) << track;
    if (track > 0) used += static_cast<int>(title.size());
  }
  if (profile.disc_length > 0) {
    EXPECT_LE(used, profile.disc_length);
  } else {
    EXPECT_EQ(run.track_titles.size(), 31u);
  }
  // The program sends only what the deck stores: the deck cuts titles, and refuses no more.
  for (const deck::DeckWarning& warning : run.deck_warnings) {
    const bool expected = warning.text.find(" cut at ") != std::string::npos ||
                          warning.text.starts_with("title memory full") ||
                          warning.text.find("means nothing outside") != std::string::npos;
    EXPECT_TRUE(expected) << warning.text;
  }
  if (run.track_titles.count(30)) disc.summary += run.track_titles.at(30);
  disc.summary += "|" +
                  std::to_string(run.track_titles.count(31) ? run.track_titles.at(31).size() : 0) +
                  "|" + std::to_string(run.track_titles.size());
  return disc;
}

TEST(DeckProfilesRunTest, EveryProfilesDeckTitlesAWholeDiscAsItsProfileSaysInEitherTiming) {
  // What the deck keeps: what it stores of each character, up to its longest title (the longest
  // line keeps 251 after its number) and as long as its title memory lasts.
  const std::map<std::string, std::string> expected = {
      {"two-frames-slow", "Whole Disc  Live |lower case    x  _|251|31"},
      {"upper-case-only", "WHOLE DISC  LIVE |LOWER CASE   (X) _|100|31"},
      {"three-frames-all-ascii", "Whole Disc [Live]|lower case ~ {x} _|200|31"},
      {"short-titles", "Whole Disc (Live)||0|28"},
      {"character-keys-only", "Whole Disc  Live |lower case    x   |150|31"},
  };
  for (const Row& row : Profiles()) {
    SCOPED_TRACE(row.name);
    const deck::DeckProfile profile = test::DeckOf(row.text);
    const Disc dos = Send(row, profile, TimingDos);
    const Disc deck = Send(row, profile, TimingDeck);
    EXPECT_EQ(deck.titles, dos.titles);
    if (expected.count(row.name)) {
      EXPECT_EQ(deck.summary, expected.at(row.name));
    }
  }
}

}  // namespace
}  // namespace corvane
