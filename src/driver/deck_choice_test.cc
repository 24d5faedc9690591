// SPDX-License-Identifier: MIT
#include "driver/deck_choice.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/sim/simulation.h"

namespace corvane {
namespace {

struct Folders {
  Simulation sim;
  const std::vector<std::string> shipped = {"/usr/share/corvane/decks"};
  Folders() { sim.SetEnv("HOME", "/home/u"); }
  DeckProfile Load(const std::string& choice) {
    return LoadDeck(sim.dos(), choice, DeckFolders(sim.dos(), shipped));
  }
  std::string Refused(const std::string& choice) {
    try {
      Load(choice);
    } catch (const DeckError& error) {
      return error.message;
    }
    return "taken";
  }
};

TEST(DeckChoiceTest, ANameIsLookedForInTheUsersFolderThenTheShippedOnes) {
  Folders f;
  f.sim.AddFile("/usr/share/corvane/decks/two.deck", "Description=shipped\nFramesPerPress=2\n");
  f.sim.AddFile("/usr/share/corvane/decks/short.deck", "Description=shipped\nTitleLength=100\n");
  f.sim.AddFile("/home/u/.config/corvane/decks/two.deck", "Description=mine\nFramesPerPress=3\n");
  f.sim.AddFile("here.deck", "Description=a file\nDiscLength=1700\n");
  EXPECT_EQ(f.Load("two").FramesPerPress, 3);
  EXPECT_EQ(f.Load("two").Name, "two");
  EXPECT_EQ(f.Load("two").File, "/home/u/.config/corvane/decks/two.deck");
  EXPECT_EQ(f.Load("short").TitleLength, 100);
  EXPECT_EQ(f.Load("here.deck").DiscLength, 1700);
  EXPECT_EQ(f.Load("/usr/share/corvane/decks/two.deck").FramesPerPress, 2);
  f.sim.SetEnv("XDG_CONFIG_HOME", "/xdg");
  EXPECT_EQ(f.Load("two").FramesPerPress, 2);
  // Without a file of that name, "default" and no choice at all are the built-in deck.
  EXPECT_EQ(f.Load(""), DeckProfile{});
  EXPECT_EQ(f.Load("default"), DeckProfile{});
}

TEST(DeckChoiceTest, AProfileThatCannotBeHadIsRefusedWithWhereAndWhy) {
  Folders f;
  f.sim.AddFile("/usr/share/corvane/decks/bad.deck", "Description=x\n\nFramesPerPress=9\n");
  EXPECT_EQ(f.Refused("bad"),
            "/usr/share/corvane/decks/bad.deck: line 3: FramesPerPress is a "
            "whole number from 1 to 5, not \"9\"");
  EXPECT_EQ(f.Refused("none"),
            "there is no deck profile \"none\" (looked in "
            "/home/u/.config/corvane/decks, /usr/share/corvane/decks); "
            "--list-decks lists them");
  EXPECT_EQ(f.Refused("./none.deck"), "cannot read the deck profile ./none.deck: no such file");
  for (const char* name : {"..", "-x", "a b", ".hidden"}) {
    const std::string why =
        "\" is no deck profile's name (letters, digits, '-', '_' and '.'); a profile file is "
        "named by its path, such as ./my.deck";
    EXPECT_EQ(f.Refused(name), '"' + std::string(name) + why);
  }
}

TEST(DeckChoiceTest, DosTimingIsTheSettingsAndDeckTimingTheProfilesAsFastAsItAllows) {
  Settings settings;
  DeckProfile two;
  two.FramesPerPress = 2;
  two.PressPause = 20;
  two.StopWait = 1;
  two.TrackWait = 2;
  two.NameOpenWait = 3;
  two.NameCloseWait = 4;
  two.ModeWait = 5;
  EXPECT_EQ(SendingFor(DeckProfile{}, settings),
            (DeckSending{{3, 65, {1, 55}}, 0, 0, 250, 0, 860}));
  EXPECT_EQ(SendingFor(two, settings), (DeckSending{{3, 65, {2, 55}}, 0, 0, 250, 0, 860}));
  settings.Timing = TimingDeck;
  EXPECT_EQ(SendingFor(two, settings), (DeckSending{{3, 20, {2, 55}}, 1, 2, 3, 4, 5}));
  // No pause of its own: the line still rests past the press gap between two codes, 44 units of
  // gap and 12 more (7.2 ms); 157 units are 94.2 ms, so that a key sent twice is two presses.
  EXPECT_EQ(SendingFor(DeckProfile{}, settings).shape, (CodeShape{2, 8, {1, 55}}));
  DeckProfile slow_release;
  slow_release.PressGap = 200;
  EXPECT_EQ(SendingFor(slow_release, settings).shape, (CodeShape{2, 95, {1, 200}}));
}

}  // namespace
}  // namespace corvane
