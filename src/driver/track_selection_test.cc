// SPDX-License-Identifier: MIT
#include "driver/track_selection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/recording_output.h"

namespace corvane {
namespace {

using test::PlayingTime;
using test::RecordingOutput;

/// The code of the deck key with command number `command`, built from the frame's layout (seven
/// command bits, least significant first, then the deck's address 15) rather than read from the
/// program's key table, so that a wrong entry there fails these tests.
std::string DeckKey(int command) {
  std::string bits;
  for (int bit = 0; bit < 7; ++bit) bits += (command >> bit & 1) != 0 ? '1' : '0';
  return bits + "11110";
}

/// Direct track key n carries command n - 1 for keys 1 to 10 and n + 53 for keys 11 to 25.
std::string Key(int n) {
  return DeckKey(n <= 10 ? n - 1 : n + 53);
}
const std::string kTens = DeckKey(10);

std::vector<std::string> CodesFor(uint8_t track) {
  Simulation sim;
  RecordingOutput out(sim, 0);
  SelectTrack(out, track);
  return out.codes();
}

TEST(SelectTrackTest, KeysEachTrackInAsTheRemoteWould) {
  struct Case {
    int track;
    std::vector<std::string> codes;
  };
  const Case cases[] = {
      {1, {Key(1)}},
      {10, {Key(10)}},
      {25, {Key(25)}},
      {26, {kTens, Key(2), Key(6)}},
      {30, {kTens, Key(3), Key(10)}},
      {50, {kTens, Key(5), Key(10)}},
      {99, {kTens, Key(9), Key(9)}},
      {100, {kTens, kTens, Key(1), Key(10), Key(10)}},
      {205, {kTens, kTens, Key(2), Key(10), Key(5)}},
      {255, {kTens, kTens, Key(2), Key(5), Key(5)}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CodesFor(static_cast<uint8_t>(c.track)), c.codes) << "track " << c.track;
  }
}

TEST(SelectTrackTest, TracksUpTo25UseTheirOwnDirectKey) {
  for (int track = 1; track <= 25; ++track) {
    EXPECT_EQ(CodesFor(static_cast<uint8_t>(track)), std::vector<std::string>{Key(track)})
        << "track " << track;
  }
}

TEST(SelectTrackTest, EveryCodeWaitsTheCommandDelayAndNothingElse) {
  Simulation sim;
  RecordingOutput out(sim, 65);
  SelectTrack(out, 100);
  ASSERT_EQ(sim.waits().size(), 5u);
  MachineTime expected = 0;
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(sim.waits()[i].start, expected) << "wait " << i;
    EXPECT_EQ(sim.waits()[i].ms, 65);
    expected += Ms(65) + PlayingTime(out.sent()[i].code);
  }
  EXPECT_EQ(sim.now(), expected);
}

TEST(SelectTrackTest, NumbersThatNameNoKeySendNothing) {
  EXPECT_TRUE(CodesFor(0).empty());
  Simulation sim;
  RecordingOutput out(sim, 0);
  SendTrackKey(out, 0);
  SendTrackKey(out, 26);
  SendTrackKey(out, -1);
  EXPECT_TRUE(out.sent().empty());
}

}  // namespace
}  // namespace corvane
