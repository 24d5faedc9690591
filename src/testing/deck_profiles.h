// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "deck/deck_profile.h"

namespace corvane::test {

/// The virtual deck's reading of a profile's text, which the test expects to be right.
inline deck::DeckProfile DeckOf(const std::string& text) {
  const deck::DeckProfileRead read = deck::ReadDeckProfile(text);
  EXPECT_TRUE(read.profile) << read.error;
  return read.profile.value_or(deck::DeckProfile{});
}

/// A deck profile for the tests, by its name and its file's text.
struct TestDeckProfile {
  const char* name;
  std::string text;
};

/// Five decks that differ from the default deck and from each other in frames per press, pause,
/// the ways of typing, characters and the limits of their titles.
inline std::vector<TestDeckProfile> TestDeckProfiles() {
  std::string upper_for_lower = "Substitutes=";
  for (int ch = 'a'; ch <= 'z'; ++ch) {
    if (ch != 'a') upper_for_lower += ',';
    upper_for_lower += std::to_string(ch);
    upper_for_lower += ':';
    upper_for_lower += std::to_string(ch - 32);
  }
  return {
      {"two-frames-slow",
       "Description=Two frames a press, 100 ms between keys\nFramesPerPress=2\nPressPause=100\n"},
      {"upper-case-only", "Description=Upper case only\nKeyboardCharacters=0x20-0x5A,0x5F\n" +
                              upper_for_lower +
                              ",0x7B:0x28,0x7D:0x29\n"
                              "TitleLength=100\n"},
      {"three-frames-all-ascii",
       "Description=Three frames, all of ASCII\nFramesPerPress=3\nPressPause=50\n"
       "KeyboardCharacters=0x20-0x7E\nTitleLength=200\n"},
      {"short-titles",
       "Description=Short "
       "titles\nPressPause=30\nTitleLength=40\nKeyboardCharacters=0x20-0x22,0x27-0x3F,0x41-0x5A,"
       "0x61-0x7A\n"
       "Substitutes=0x5B:0x28,0x5D:0x29,0x5F:0x2D\nDiscLength=200\n"},
      {"character-keys-only",
       "Description=Character keys only\nKeyboardCodes=0\nFramesPerPress=2\nPressPause=75\n"
       "TitleLength=150\n"
       "CharacterKeyCharacters=0x20,0x27-0x29,0x2D-0x39,0x41-0x5A,0x61-0x7A\n"},
  };
}

}  // namespace corvane::test
