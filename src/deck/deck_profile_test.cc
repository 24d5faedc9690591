// SPDX-License-Identifier: MIT
#include "deck/deck_profile.h"

#include <gtest/gtest.h>

namespace corvane::deck {
namespace {

TEST(DeckProfileTest, AFileSaysOnlyWhatDiffersFromTheDefaultDeck) {
  const DeckProfileRead read = ReadDeckProfile(
      "; a deck of short titles\r\n"
      "\n"
      "  framesperpress = 2 \n"
      "Description=Short titles; two frames\n"
      "KeyboardCharacters=0x20-0x5A, 97-0x7A,0x7E\n"
      "Substitutes=0x5B:0x28,0x5D:0x29\n"
      "TitleLength=100\n"
      "PressPause=0x40\n"
      "HighTracks=TENS\n");
  ASSERT_TRUE(read.profile) << read.error;
  const DeckProfile& p = *read.profile;
  EXPECT_EQ(p.description, "Short titles; two frames");
  EXPECT_EQ(p.frames_per_press, 2);
  EXPECT_EQ(p.title_length, 100);
  EXPECT_EQ(p.press_pause_ms, 64);
  EXPECT_EQ(p.press_gap_units, 55);
  EXPECT_EQ(p.address, 15);
  EXPECT_EQ(p.name_open_wait, 250);
  EXPECT_EQ(p.KeyboardStores('a'), 'a');
  EXPECT_EQ(p.KeyboardStores('~'), '~');
  EXPECT_EQ(p.KeyboardStores('['), '(');
  EXPECT_EQ(p.KeyboardStores('_'), ' ');  // neither stored nor substituted
  EXPECT_EQ(DeckProfile().KeyboardStores('_'), '_');
  EXPECT_EQ(DeckProfile().KeyboardStores('['), std::nullopt);
}

TEST(DeckProfileTest, NumbersAndListsAreWrittenAsTheProgramWritesThem) {
  const DeckProfileRead read = ReadDeckProfile(
      "FramesPerPress=+$2\nPressPause=$40\nKeyboardCodes=+1\nCharacterKeyCharacters=\n"
      "KeyboardCharacters=0x20-0x5A\nSubstitutes=0x7B:0x7C,0x7B:0x28,0x7B:0x29\n");
  ASSERT_TRUE(read.profile) << read.error;
  EXPECT_EQ(read.profile->frames_per_press, 2);
  EXPECT_EQ(read.profile->press_pause_ms, 64);
  EXPECT_TRUE(read.profile->character_key_characters.none());
  // The first substitute that the deck stores: '|' it does not.
  EXPECT_EQ(read.profile->KeyboardStores('{'), '(');
}

TEST(DeckProfileTest, AMistakeNamesItsLineAndWhy) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"Frames=2", "line 1: unknown key 'Frames'"},
      {";\nFramesPerPress=6", "line 2: FramesPerPress: not a whole number from 1 to 5"},
      {"TitleLength=ten", "line 1: TitleLength: not a whole number from 1 to 255"},
      {"KeyboardCodes=yes", "line 1: KeyboardCodes: not 0 or 1"},
      {"KeyboardCharacters=0x20-0x5A,0x7A-0x61",
       "line 1: KeyboardCharacters: '0x7A-0x61' is not a byte value or a range of them"},
      {"KeyboardCharacters=0x20-0x100",
       "line 1: KeyboardCharacters: '0x20-0x100' is not a byte value or a range of them"},
      {"Substitutes=0x5B", "line 1: Substitutes: '0x5B' is not FROM:TO in byte values"},
      {"HighTracks=hundreds", "line 1: HighTracks: not 'tens'"},
      {"\n\nTitleLength 100", "line 3: not Name=Value"},
  };
  for (const auto& c : cases) {
    const DeckProfileRead read = ReadDeckProfile(c.text);
    EXPECT_FALSE(read.profile) << c.text;
    EXPECT_EQ(read.error, c.error);
  }
}

}  // namespace
}  // namespace corvane::deck
