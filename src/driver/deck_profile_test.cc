// SPDX-License-Identifier: MIT
#include "driver/deck_profile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace corvane {
namespace {

// Checks the profile parser and writer against each other and against the default deck. Good texts
// go through this helper, which reports the parser's error as a test failure; bad texts go to
// ParseDeckProfile directly, and the exact message is compared. Most comparisons rely on
// DeckProfile's own equality, so a field that is wrongly touched shows up as well as one that is
// wrongly read. The last test reads real profiles from a directory that the build names.
DeckProfile Parsed(const std::string& text) {
  std::string error;
  const std::optional<DeckProfile> profile = ParseDeckProfile(text, error);
  EXPECT_TRUE(profile) << error;
  // Falls back to the default deck so that a failed parse does not throw here and the calling test
  // runs on.
  return profile.value_or(DeckProfile{});
}

TEST(DeckProfileTest, AProfileSaysOnlyWhatDiffersFromTheDefaultDeck) {
  DeckProfile expected;
  expected.Description = "needs two frames; 100 characters a title";
  expected.FramesPerPress = 2;
  expected.TitleLength = 100;
  expected.KeyboardCharacters.reset('[');
  // One text mixes CRLF and LF, a blank line, an indented key, odd capitals, spaces around a value
  // and a last line without a newline. 32-90 is 0x20-0x5A in decimal.
  EXPECT_EQ(Parsed("; a comment\r\n\n  description = needs two frames; 100 characters a title\r\n"
                   "FRAMESPERPRESS=2\ntitlelength= 100 \n"
                   "KeyboardCharacters=32-90,0x5F-0x7A"),
            expected);
}

TEST(DeckProfileTest, CharacterListsAreRangesAndSingleBytesInHexOrDecimal) {
  const DeckProfile p = Parsed(
      "Description=x\nKeyboardCharacters=0x20-0x5A,0x5F-0x7A\nCharacterKeyCharacters=65,0x61-0x62,"
      "0X7e\nSubstitutes=0x5B:0x28, 93:41\n");
  EXPECT_EQ(p.KeyboardCharacters, DeckProfile{}.KeyboardCharacters);
  // Writing brings mixed input into one form: 65 comes back as 0x41 and 0X7e as 0x7E.
  EXPECT_EQ(CharacterRanges(p.CharacterKeyCharacters), "0x41,0x61-0x62,0x7E");
  EXPECT_EQ(p.Substitutes, (std::vector<std::pair<uint8_t, uint8_t>>{{0x5B, 0x28}, {0x5D, 0x29}}));
  // A list key with nothing after "=" empties the set; leaving the key out would keep the default.
  EXPECT_EQ(Parsed("Description=x\nCharacterKeyCharacters=\n").CharacterKeyCharacters.count(), 0u);
}

TEST(DeckProfileTest, EveryMistakeIsNamedWithItsLine) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"Description=x\nFrames=2", "line 2: a deck profile has no key \"Frames\""},
      {"Description=x\n\nFramesPerPress=6",
       "line 3: FramesPerPress is a whole number from 1 to 5, not \"6\""},
      {"Description=x\nTitleLength=long",
       "line 2: TitleLength is a whole number from 1 to 255, "
       "not \"long\""},
      {"Description=x\nPressGap=30",
       "line 2: PressGap is a whole number from 44 to 1000, not \"30\""},
      {"Description=x\nKeyboardCharacters=0x20-0x5A,0x7A-0x5F",
       "line 2: \"0x7A-0x5F\" is no byte value (0x00 to 0xFF, or 0 to 255) nor a range of them "
       "(0x20-0x5A)"},
      {"Description=x\nKeyboardCharacters=0x100",
       "line 2: \"0x100\" is no byte value (0x00 to "
       "0xFF, or 0 to 255) nor a range of them "
       "(0x20-0x5A)"},
      {"Description=x\nSubstitutes=[:(",
       "line 2: \"[:(\" is no substitution: from:to, two byte "
       "values (0x5B:0x28)"},
      {"Description=x\nHighTracks=plus",
       "line 2: HighTracks is tens (the tens key, then the "
       "digits), not \"plus\""},
      {"Description=x\nTitleLength 100", "line 2: no \"=\" between a key and its value"},
      {"Description=x\ndescription=y", "line 2: Description is set twice"},
      {"TitleLength=100", "no Description: a profile says in one line what deck it describes"},
      {"Description=x\nKeyboardCodes=0\nCharacterKeys=0",
       "KeyboardCodes and CharacterKeys are both 0: a deck types its titles one way at least"},
  };
  for (const auto& c : cases) {
    // Adds the profile text to a failure message, since all cases share the same two checks.
    SCOPED_TRACE(c.text);
    std::string error;
    EXPECT_FALSE(ParseDeckProfile(c.text, error));
    EXPECT_EQ(error, c.error);
  }
}

TEST(DeckProfileTest, AWrittenProfileReadsBackToItself) {
  DeckProfile profile;
  profile.Description = "every key changed";
  profile.Address = 7;
  // CharacterKeys has to stay true beside this, or the parser would refuse the deck for having no
  // entry method.
  profile.KeyboardCodes = false;
  profile.CharacterKeyCharacters.reset('/');
  profile.Substitutes = {{'[', '('}, {'~', '-'}};
  profile.TitleLength = 100;
  profile.DiscLength = 1700;
  profile.FramesPerPress = 3;
  profile.PressGap = 80;
  profile.PressPause = 20;
  profile.StopWait = 1;
  profile.TrackWait = 2;
  profile.NameOpenWait = 3;
  profile.NameCloseWait = 4;
  profile.ModeWait = 5;
  // Name and File are not written, so the two sides are equal only because both are left at their
  // defaults here.
  EXPECT_EQ(Parsed(DeckProfileText(profile)), profile);
  EXPECT_EQ(Parsed(DeckProfileText(DeckProfile{})), DeckProfile{});
}

TEST(DeckProfileTest, EveryShippedProfileReadsAndDescribesItselfAndDefaultIsTheDefaultDeck) {
  int read = 0;
  for (const auto& entry : std::filesystem::directory_iterator(CORVANE_DECKS_DIR)) {
    SCOPED_TRACE(entry.path().string());
    EXPECT_EQ(entry.path().extension(), kDeckFileEnding);
    std::ifstream file(entry.path());
    std::stringstream text;
    text << file.rdbuf();
    // Each says in comments what it describes and where that is documented.
    EXPECT_EQ(text.str().rfind("; ", 0), 0u);
    DeckProfile profile = Parsed(text.str());
    ++read;
    // The other profiles need only parse and open with a comment; just the one called "default" is
    // compared field by field.
    if (entry.path().stem() != "default") continue;
    // The file may word its description differently, so that field is evened out before the
    // comparison.
    profile.Description = DeckProfile{}.Description;
    EXPECT_EQ(profile, DeckProfile{});
  }
  // Keeps the test from passing on an empty directory, where the loop would check nothing.
  EXPECT_GE(read, 5);
}

}  // namespace
}  // namespace corvane
