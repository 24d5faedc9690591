#include "driver/track_selection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entry/testing/recording_output.h"
#include "remote/key_codes.h"

namespace corvane {
namespace {

using testing::PlayingTime;
using testing::RecordingOutput;

std::string Key(int n) {
  return std::string(TrackKeyCode(n));
}
const std::string kTens(TensCode);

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
  for (int track = 1; track <= kTrackKeyCount; ++track) {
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
