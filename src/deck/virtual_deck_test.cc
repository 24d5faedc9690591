// SPDX-License-Identifier: MIT
#include "deck/virtual_deck.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "deck/vcd_writer.h"
#include "platform/sim/simulation.h"
#include "testing/deck_profiles.h"
#include "testing/waveform.h"
namespace corvane::deck {
namespace {

using test::Waveform;

const std::string kStop = "000101011110";
const std::string kAfterTrack = "100101011110";
const std::string kName = "001111011110";
const std::string kTitleMode = "011011011110";
const std::string kNumberMode = "111011011110";

// The deck's character keys as the remote sends them: 'A' to 'Z', then / ? ! ( ) - . ' and space.
const std::vector<std::string> kCharKeys = {
    "101110011110", "011110011110", "111110011110", "110110011110", "010110011110", "000000011110",
    "100000011110", "010000011110", "110000011110", "001000011110", "101000011110", "011000011110",
    "111000011110", "000100011110", "100100011110", "000000111110", "100000111110", "010000111110",
    "110000111110", "001000111110", "101000111110", "011000111110", "111000111110", "000100111110",
    "100100111110", "010100111110", "010100011110", "011001011110", "111001011110", "110011011110",
    "001011011110", "110100111110", "101100111110", "011100111110", "001100111110",
};

std::vector<std::string> Concat(std::vector<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

struct Played {
  VirtualDeck deck;
  explicit Played(const Waveform& wave) { Into(deck, wave); }
  static void Into(VirtualDeck& deck, const Waveform& wave) {
    wave.PlayInto(deck);
    deck.Finish(wave.now() + Ms(100));
  }
};

TEST(VirtualDeckTest, EveryCharacterKeyTypesItsCharacterInEachMode) {
  struct Case {
    std::vector<std::string> mode_keys;
    const char* title;
    size_t warnings;
  };
  const Case cases[] = {
      {{}, "ABCDEFGHIJKLMNOPQRSTUVWXYZ/?!()-.' ", 0},
      {{kTitleMode}, "abcdefghijklmnopqrstuvwxyz/?!()-.' ", 0},
      {{kNumberMode}, "1234567890", 25},
  };
  for (const Case& c : cases) {
    Played got(Waveform().Codes(Concat({{kStop, kName}, c.mode_keys, kCharKeys, {kName}})));
    EXPECT_EQ(got.deck.disc_title(), c.title);
    EXPECT_EQ(got.deck.warnings().size(), c.warnings) << c.title;
    EXPECT_EQ(got.deck.presses().size(), 3 + c.mode_keys.size() + kCharKeys.size());
  }
}

TEST(VirtualDeckTest, TitlesATrackByKeyboardCodesThroughTheSimulatedPort) {
  Simulation sim;
  VirtualDeck deck;
  sim.AttachDevice(0x378, &deck);
  const Waveform wave = Waveform().Codes({kStop, "110000011110", kAfterTrack, kName,
                                          test::KeyboardBits('A'), test::KeyboardBits('b'), kName});
  for (const PortWrite& w : wave.writes()) {
    sim.AdvanceTo(w.time);
    sim.pc().Out(0x378, w.value);
  }
  deck.Finish(sim.now());
  EXPECT_FALSE(deck.disc_title());
  EXPECT_EQ(deck.track_titles(), (std::map<int, std::string>{{4, "Ab"}}));
  EXPECT_EQ(deck.presses().size(), 7u);
  EXPECT_TRUE(deck.warning_texts().empty());
  EXPECT_EQ(deck.last_activity(), wave.now() - 44 * kSircUnit);
}

TEST(VirtualDeckTest, EqualCodesWithoutACommandDelayMergeAndLoseACharacter) {
  const std::string kO = kCharKeys[14];
  Played got(Waveform().Codes({kStop, kName, kO}).Code(kO).Codes({kName}));
  EXPECT_EQ(got.deck.presses()[2].frames, 6);
  EXPECT_EQ(got.deck.disc_title(), "O");

  Played empty_title(Waveform().Codes({kStop, kName}).Code(kName));
  EXPECT_FALSE(empty_title.deck.disc_title());
  EXPECT_EQ(empty_title.deck.warnings().back().text, "name entry of the disc left open with \"\"");
}

TEST(VirtualDeckTest, DamagedAndForeignFramesAreWarnedAndChangeNothing) {
  std::vector<test::Piece> stretched = test::FramePieces(kName);
  stretched[0].units = 5.6;
  Played got(Waveform().Codes({kStop, test::CommandBits(60, 1)}).Pause(65).Pieces(stretched));
  EXPECT_EQ(got.deck.damaged_frames(), 1);
  EXPECT_EQ(got.deck.presses().size(), 1u);
  EXPECT_FALSE(got.deck.disc_title());
  EXPECT_EQ(got.deck.warnings().size(), 4u);  // three foreign frames, one damaged
}

TEST(VirtualDeckTest, APressNeedsTheProfilesFramesInARowAndItsPauseAfterThePressBefore) {
  const struct {
    const char* profile;
    int frames;
    int pause_ms;
    const char* title;
  } cases[] = {
      {"", 1, 0, "A"},
      {"FramesPerPress=2", 1, 200, ""},
      {"FramesPerPress=2", 2, 0, "A"},
      {"FramesPerPress=3", 2, 200, ""},
      {"FramesPerPress=3", 4, 200, "A"},
      {"PressPause=100", 3, 99, ""},
      {"PressPause=100", 3, 100, "A"},
      {"FramesPerPress=2\nPressPause=30", 3, 29, ""},
      {"FramesPerPress=2\nPressPause=30", 2, 30, "A"},
  };
  for (const auto& c : cases) {
    VirtualDeck deck(nullptr, corvane::test::DeckOf(c.profile));
    const Waveform wave = Waveform()
                              .Codes({kStop, kName}, 200)
                              .Pause(c.pause_ms)
                              .Code(test::KeyboardBits('A'), c.frames)
                              .Codes({kName}, 200);
    wave.PlayInto(deck);
    deck.Finish(wave.now() + Ms(100));
    EXPECT_EQ(deck.disc_title(), c.title) << c.profile << " " << c.frames << " " << c.pause_ms;
    EXPECT_EQ(deck.display(), c.title);
    EXPECT_EQ(deck.press_count(), c.title[0] ? 4 : 3);
  }
}

TEST(VirtualDeckTest, AProfilesAddressIsTheOnlyOneItsFixedKeysAnswerTo) {
  VirtualDeck deck(nullptr, corvane::test::DeckOf("Address=3"));
  Played::Into(deck, Waveform().Codes({kStop, kName, test::KeyboardBits('A'), kName,
                                       test::CommandBits(40, 3), test::CommandBits(60, 3),
                                       test::KeyboardBits('B'), test::CommandBits(60, 3)}));
  EXPECT_EQ(deck.disc_title(), "B");
  // Three foreign frames of each fixed key of address 15, and the keyboard code outside the entry.
  EXPECT_EQ(deck.warnings().size(), 10u);
}

TEST(VcdWriterTest, WritesChangesInMicrosecondsAndPassesEveryWriteOn) {
  std::ostringstream out;
  VirtualDeck deck;
  VcdWriter vcd(out, {"2026-12-22 04:17:58 UTC", "corvane-sim 2.0.0"}, &deck);
  const Waveform wave = Waveform(Ms(1)).Pieces({{true, 4}, {false, 1}, {true, 1}, {false, 50}});
  wave.PlayInto(vcd);
  vcd.Finish(wave.now());
  EXPECT_EQ(out.str(),
            "$date\n  2026-12-22 04:17:58 UTC\n$end\n$version\n  corvane-sim 2.0.0\n$end\n"
            "$timescale 1 us $end\n$scope module port $end\n$var wire 8 ! data $end\n"
            "$var wire 1 \" ir $end\n$upscope $end\n$enddefinitions $end\n"
            "#0\n$dumpvars\nb00000000 !\n1\"\n$end\n"
            "#1000\nb11111111 !\n0\"\n#3400\nb00000000 !\n1\"\n"
            "#4000\nb11111111 !\n0\"\n#4600\nb00000000 !\n1\"\n#34604\n");
  deck.Finish(wave.now());
  EXPECT_EQ(deck.damaged_frames(), 1);  // the deck heard the same writes: a frame of one bit
}

TEST(VcdWriterTest, InputWireChangesOnlyWhenTheLinesGoFromAllLowToAnyHigh) {
  std::ostringstream out;
  VcdWriter vcd(out, {"d", "v"});
  vcd.Write(0x378, 0x01, Ms(1));
  vcd.Write(0x378, 0xFF, Ms(2));  // still a mark: the register changes, the input does not
  vcd.Write(0x378, 0x00, Ms(3));
  vcd.Finish(Ms(3));
  const std::string text = out.str();
  EXPECT_TRUE(
      text.ends_with("#1000\nb00000001 !\n0\"\n#2000\nb11111111 !\n"
                     "#3000\nb00000000 !\n1\"\n"))
      << text;
}

}  // namespace
}  // namespace corvane::deck
