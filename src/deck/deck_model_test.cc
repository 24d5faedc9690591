// SPDX-License-Identifier: MIT
#include "deck/deck_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/deck_profiles.h"
namespace corvane::deck {
namespace {

constexpr uint8_t kStop = 40, kAfterTrack = 41, kName = 60, kTens = 10, kTitleMode = 54,
                  kNumberMode = 55;
constexpr uint8_t kKeyA = 29, kKeyB = 30, kKeyF = 0, kKeyH = 2, kKeyO = 9, kKeyX = 72, kSpace = 76,
                  kQuestion = 38;

/// The model fed whole presses, one millisecond apart.
struct Deck {
  DeckLog log;
  DeckModel model;
  explicit Deck(const DeckProfile& profile = {}) : model(log, profile) {}
  MachineTime t = 0;

  Deck& Press(std::initializer_list<uint8_t> commands) {
    for (uint8_t c : commands) Key(DeckKey::Command(c));
    return *this;
  }
  Deck& Keyboard(const std::string& text) {
    for (char ch : text) Key(DeckKey::Keyboard(static_cast<uint8_t>(ch)));
    return *this;
  }
  Deck& Key(DeckKey key) {
    t += kUnitsPerMillisecond;
    model.OnPress({key, 3, t, t});
    return *this;
  }
  std::vector<std::string> warnings() {
    std::vector<std::string> texts;
    for (const DeckWarning& w : log.warnings()) texts.push_back(w.text);
    return texts;
  }
};

TEST(DeckModelTest, BlankDiscHasNoTitles) {
  Deck deck;
  EXPECT_FALSE(deck.model.disc_title());
  EXPECT_TRUE(deck.model.track_titles().empty());
}

TEST(DeckModelTest, KeyboardCodesTitleTheDiscAndTracks) {
  Deck deck;
  deck.Press({kStop, kName}).Keyboard("My Disc").Press({kName});
  deck.Press({kStop, 2, kAfterTrack, kName}).Keyboard("Ab_`z").Press({kName});
  deck.Press({kStop, 78, kAfterTrack, kName}).Press({kName});
  deck.model.Finish(deck.t);
  EXPECT_EQ(deck.model.disc_title(), "My Disc");
  EXPECT_EQ(deck.model.track_titles(), (std::map<int, std::string>{{3, "Ab_`z"}, {25, ""}}));
  EXPECT_TRUE(deck.warnings().empty());
}

TEST(DeckModelTest, TensKeyNumbersSelectTracksAboveTwentyFive) {
  struct Case {
    int track;
    std::initializer_list<uint8_t> keys;
  };
  const Case cases[] = {
      {26, {kTens, 1, 5}},
      {50, {kTens, 4, 9}},
      {100, {kTens, kTens, 0, 9, 9}},
      {205, {kTens, kTens, 1, 9, 4}},
      {255, {kTens, kTens, 1, 4, 4}},
  };
  for (const Case& c : cases) {
    Deck deck;
    deck.Press({kStop}).Press(c.keys).Press({kAfterTrack, kName}).Keyboard("x").Press({kName});
    EXPECT_EQ(deck.model.track_titles(), (std::map<int, std::string>{{c.track, "x"}}));
    EXPECT_TRUE(deck.warnings().empty()) << c.track;
  }
}

TEST(DeckModelTest, TrackNumbersBeyondTheDiscOrLeftUnfinishedSelectNothing) {
  Deck deck;
  deck.Press({kStop, kTens, kTens, 1, 4, 5, kAfterTrack});
  deck.Press({kTens, 3, kAfterTrack});
  EXPECT_EQ(deck.model.current_item(), 0);
  EXPECT_EQ(deck.warnings(), (std::vector<std::string>{
                                 "no track 256 on the disc",
                                 "command 41 means nothing with no track selected",
                                 "track number left unfinished after 1 tens key(s) and \"4\"",
                                 "command 41 means nothing with no track selected",
                             }));
}

TEST(DeckModelTest, OnlyTheAfterTrackKeyMakesTheSelectedTrackCurrent) {
  Deck deck;
  deck.Press({kStop, 4, kName}).Keyboard("A").Press({kName});
  deck.Press({4, kAfterTrack, kStop, kName}).Keyboard("B").Press({kName});
  EXPECT_EQ(deck.model.disc_title(), "B");
  EXPECT_TRUE(deck.model.track_titles().empty());
  EXPECT_EQ(deck.warnings(), std::vector<std::string>{"the disc titled twice: \"A\", then \"B\""});
}

TEST(DeckModelTest, CharacterKeysTypeByModeAndTitleModeReturnsToTheLastLetterMode) {
  struct Case {
    std::initializer_list<uint8_t> keys;
    const char* title;
  };
  const Case cases[] = {
      {{kKeyA, kTitleMode, kKeyB, kNumberMode, kKeyF}, "Ab1"},
      {{kTitleMode, kKeyA, kNumberMode, kKeyF, kTitleMode, kTitleMode, kKeyA}, "a1A"},
      {{kNumberMode, kKeyF, kTitleMode, kSpace, kTitleMode, kKeyX}, "1 x"},
      {{kTitleMode, kNumberMode, kKeyO, kTitleMode, kKeyH}, "0h"},
      {{kKeyF, kNumberMode, kKeyF, kTitleMode, kQuestion, kKeyH}, "F1?H"},
      {{kKeyH, 75, 77, 10, 39}, "H-./!"},
  };
  for (const Case& c : cases) {
    Deck deck;
    deck.Press({kStop, kName}).Press(c.keys).Press({kName});
    EXPECT_EQ(deck.model.disc_title(), c.title);
    EXPECT_TRUE(deck.warnings().empty()) << c.title;
  }
}

TEST(DeckModelTest, KeysThatMeanNothingWhereTheyComeAreWarnedAndIgnored) {
  Deck deck;
  deck.Press({kTitleMode}).Keyboard("A").Press({kName, kNumberMode, kKeyA, kSpace, kNumberMode});
  deck.Keyboard("[").Press({kAfterTrack, kName});
  EXPECT_EQ(deck.model.disc_title(), "");
  EXPECT_EQ(deck.warnings(), (std::vector<std::string>{
                                 "command 54 means nothing outside the name entry",
                                 "keyboard 'A' means nothing outside the name entry",
                                 "command 29 means nothing in number mode",
                                 "command 76 means nothing in number mode",
                                 "command 55 means nothing in number mode",
                                 "keyboard '[' means nothing in the name entry",
                                 "command 41 means nothing in number mode",
                             }));
}

TEST(DeckModelTest, TrackTitledTwiceKeepsTheLastTitleAndIsWarned) {
  Deck deck;
  for (const char* title : {"One", "Two"}) {
    deck.Press({kStop, 0, kAfterTrack, kName}).Keyboard(title).Press({kName});
  }
  EXPECT_EQ(deck.model.track_titles(), (std::map<int, std::string>{{1, "Two"}}));
  EXPECT_EQ(deck.warnings(),
            std::vector<std::string>{"track 1 titled twice: \"One\", then \"Two\""});
}

TEST(DeckModelTest, NameEntryLeftOpenOrStoppedKeepsNoTitle) {
  Deck deck;
  deck.Press({kStop, 1, kAfterTrack, kName}).Keyboard("Lost").Press({kStop});
  deck.Press({kName}).Keyboard("Esc");
  deck.model.Finish(deck.t);
  EXPECT_TRUE(deck.model.name_entry_open());
  EXPECT_FALSE(deck.model.disc_title());
  EXPECT_TRUE(deck.model.track_titles().empty());
  EXPECT_EQ(deck.warnings(), (std::vector<std::string>{
                                 "stop in the name entry of track 2: \"Lost\" dropped",
                                 "name entry of the disc left open with \"Esc\"",
                             }));
}

TEST(DeckModelTest, AProfilesDeckStoresOnlyItsCharactersAndWhatTheOthersBecome) {
  const struct {
    const char* profile;
    const char* keyboard;       ///< typed as keyboard codes
    std::vector<uint8_t> keys;  ///< then as character keys, upper-case mode
    const char* title;
    size_t warnings;
  } cases[] = {
      {"", "a[~", {kKeyA, kQuestion}, "a  A?", 2},
      {"KeyboardCharacters=0x20-0x5A\nSubstitutes=0x61:0x41", "a[~", {}, "A  ", 3},
      {"KeyboardCharacters=0x20-0x7E", "a[~", {}, "a[~", 0},
      {"KeyboardCodes=0", "ab", {kKeyA}, "A", 2},
      {"CharacterKeys=0", "ab", {kKeyA, kTitleMode}, "ab", 2},
      {"CharacterKeyCharacters=0x41-0x5A", "", {kKeyA, kQuestion, kSpace}, "A", 2},
  };
  for (const auto& c : cases) {
    Deck deck(test::DeckOf(c.profile));
    deck.Press({kStop, kName}).Keyboard(c.keyboard);
    for (uint8_t key : c.keys) deck.Press({key});
    deck.Press({kName});
    EXPECT_EQ(deck.model.disc_title(), c.title) << c.profile;
    EXPECT_EQ(deck.warnings().size(), c.warnings) << c.profile;
  }
}

TEST(DeckModelTest, TitlesAreCutAtTheLongestTitleAndTheDiscsTitleMemory) {
  Deck deck(test::DeckOf("TitleLength=4\nDiscLength=10"));
  deck.Press({kStop, kName}).Keyboard("Disc title").Press({kName});
  EXPECT_EQ(deck.model.display(), "Disc");
  deck.Press({kStop, 0, kAfterTrack, kName}).Keyboard("One").Press({kName});
  deck.Press({kStop, 1, kAfterTrack, kName}).Keyboard("Twos").Press({kName});
  deck.Press({kStop, 2, kAfterTrack, kName}).Keyboard("T").Press({kName});
  // Retitling the disc frees its four characters.
  deck.Press({kStop, kName}).Keyboard("LP").Press({kName});
  EXPECT_EQ(deck.model.disc_title(), "LP");
  EXPECT_EQ(deck.model.track_titles(), (std::map<int, std::string>{{1, "One"}, {2, "Two"}}));
  EXPECT_EQ(deck.warnings(), (std::vector<std::string>{
                                 "title of the disc cut at 4 characters: the longest title",
                                 "title of track 2 cut at 3 characters: the title memory is full",
                                 "title memory full: no name entry for track 3",
                                 "keyboard 'T' means nothing outside the name entry",
                                 "title memory full: no name entry for track 3",
                                 "the disc titled twice: \"Disc\", then \"LP\"",
                             }));
}

}  // namespace
}  // namespace corvane::deck
