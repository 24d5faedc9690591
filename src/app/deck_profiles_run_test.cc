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

TEST(DeckProfilesRunTest, EveryProfilesDeckTitlesAWholeDiscAsItsProfileSays) {
  for (const Row& row : Profiles()) {
    SCOPED_TRACE(row.name);
    const deck::DeckProfile profile = test::DeckOf(row.text);
    // The DOS program's timing, slowed to the deck's pause, on the way the deck takes.
    const std::string ini = "CommandDelay=" + std::to_string(std::max(65, profile.press_pause_ms)) +
                            "\nUseKeybRemoteCodes=" + (profile.keyboard_codes ? "1" : "0") + "\n";
    std::ostringstream err;
    const SimRun run =
        RunOnVirtualDeck({"titles.txt"}, err, nullptr, test::TitlesAndSettings(WholeDisc(), ini),
                         {}, nullptr, nullptr, profile);
    ASSERT_EQ(run.exit_code, 0) << err.str();
    ASSERT_TRUE(run.disc_title);
    int used = static_cast<int>(run.disc_title->size());
    EXPECT_LE(used, profile.title_length);
    for (const auto& [track, title] : run.track_titles) {
      EXPECT_LE(static_cast<int>(title.size()), profile.title_length) << track;
      used += static_cast<int>(title.size());
    }
    if (profile.disc_length > 0) {
      EXPECT_LE(used, profile.disc_length);
    } else {
      EXPECT_EQ(run.track_titles.size(), 31u);
    }
    // The program types a character its deck table lacks as '?', which a deck without it drops.
    const bool drops_question_marks =
        !profile.keyboard_codes && !profile.character_key_characters.test('?');
    for (const deck::DeckWarning& warning : run.deck_warnings) {
      const bool expected =
          warning.text.find(" stored as ") != std::string::npos ||
          (drops_question_marks && warning.text.starts_with("command 38 means nothing in")) ||
          warning.text.find(" cut at ") != std::string::npos ||
          warning.text.starts_with("title memory full") ||
          warning.text.find("means nothing outside") != std::string::npos;
      EXPECT_TRUE(expected) << warning.text;
    }
    std::string summary = *run.disc_title + "|";
    if (run.track_titles.count(30)) summary += run.track_titles.at(30);
    summary +=
        "|" + std::to_string(run.track_titles.count(31) ? run.track_titles.at(31).size() : 0);
    summary += "|" + std::to_string(run.track_titles.size());
    const std::map<std::string, std::string> expected = {
        // The program types a character the default deck lacks as a space; the deck then stores
        // what it stores of each, up to its longest title (the longest line keeps 251 after its
        // number) and as long as its title memory lasts (the 28th track gets three characters).
        {"two-frames-slow", "Whole Disc  Live |lower case    x  _|251|31"},
        {"upper-case-only", "WHOLE DISC  LIVE |LOWER CASE    X  _|100|31"},
        {"three-frames-all-ascii", "Whole Disc  Live |lower case    x  _|200|31"},
        {"short-titles", "Whole Disc  Live ||0|28"},
        {"character-keys-only", "Whole Disc Live|lower case  x |150|31"},
    };
    if (expected.count(row.name)) {
      EXPECT_EQ(summary, expected.at(row.name));
    }
  }
}

}  // namespace
}  // namespace corvane
