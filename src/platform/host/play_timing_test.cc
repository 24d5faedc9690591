// SPDX-License-Identifier: MIT
#include "platform/host/play_timing.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "remote/frame_builder.h"

namespace corvane {
namespace {

constexpr MachineTime kPeriod = 716 * kUnitsPerCycle;

/// Machine time of exactly `us` microseconds or the least bit more, so that it reads back as
/// `us` whole microseconds.
MachineTime Us(int64_t us) {
  MachineTime t = FromNanoseconds(us * 1000);
  while (ToNanoseconds(t) < us * 1000) ++t;
  return t;
}

/// Plays `bits` through the bookkeeping as the tick thread would: two ticks while armed, then
/// one tick per sample, each late by what `late` says for its index (ticks of the armed state
/// have index -1 and -2). A tick of `skip` is swallowed by the one before.
struct Player {
  std::vector<PlayRecord> records;
  PlayTiming timing{[this](const PlayRecord& r) { records.push_back(r); }};

  void Play(std::string_view bits, const std::function<MachineTime(int)>& late = {},
            int skip = -100) {
    const SampleSequence sequence = BuildSampleSequence(bits);
    timing.Begin(kPeriod);
    MachineTime deadline = Us(100'000);
    for (int k = -2; k < sequence.count; ++k) {
      if (k == skip) deadline += kPeriod;
      const MachineTime ran = deadline + (late ? late(k) : 0);
      timing.Tick(deadline, ran, k < 0 ? uint8_t{0} : sequence.data()[k]);
      deadline += kPeriod;
    }
    timing.Tick(deadline, deadline, uint8_t{0});  // drained
    timing.End();
  }
};

TEST(PlayTimingTest, AnOnTimePlayIsRecordedWithItsBits) {
  Player player;
  player.Play("000101011110");
  ASSERT_EQ(player.records.size(), 1u);
  const PlayRecord& record = player.records[0];
  EXPECT_EQ(record.ordinal, 1);
  EXPECT_EQ(record.bits, "000101011110");
  EXPECT_EQ(record.tick_late_ns.size(), BuildSampleSequence("000101011110").count + 3u);
  EXPECT_EQ(record.worst_edge_late_ns, 0);
}

TEST(PlayTimingTest, OnlyALateLevelChangeCountsAsALateEdge) {
  // Sample 4 is the space after the start mark: a level change. Sample 1 is inside the mark.
  struct Case {
    int sample;
    int64_t late_us;
    int64_t edge_late_us;
  };
  for (const Case c : {Case{4, 151, 151}, Case{1, 400, 0}, Case{-1, 5000, 0}}) {
    Player player;
    player.Play("10110001011101110000110",
                [&](int k) { return k == c.sample ? Us(c.late_us) : 0; });
    EXPECT_EQ(player.records.at(0).worst_edge_late_ns, c.edge_late_us * 1000)
        << "sample " << c.sample << ", " << c.late_us;
    EXPECT_EQ(player.records.at(0).tick_late_ns.at(c.sample + 2), c.late_us * 1000);
  }
}

TEST(PlayTimingTest, EachPlayKeepsItsWorstLevelChange) {
  // Samples 4 and 6 end the start mark and the first bit's mark; sample 1 changes nothing.
  Player player;
  player.Play("111011011110", [](int k) {
    return k == 4 ? Us(200) : k == 6 ? Us(160) : k == 1 ? Us(900) : 0;
  });
  player.Play("011011011110");
  player.Play("001111011110", [](int k) { return k == 4 ? Us(300) : 0; });
  ASSERT_EQ(player.records.size(), 3u);
  EXPECT_EQ(player.records[0].worst_edge_late_ns, 200'000);
  EXPECT_EQ(player.records[1].worst_edge_late_ns, 0);
  EXPECT_EQ(player.records[2].worst_edge_late_ns, 300'000);
  EXPECT_EQ(player.records[2].ordinal, 3);
}

TEST(PlayTimingTest, ATickThatSwallowsTheNextShiftsTheLevelChangesAfterIt) {
  // Sample 2 is inside the start mark and comes a period late, so it also stands for the tick of
  // sample 3: every sample after it goes out a period behind the code's own schedule, and the
  // start mark grows to five units.
  Player player;
  player.Play(
      "000101011110", [](int k) { return k == 2 ? kPeriod + Us(10) : 0; }, 3);
  EXPECT_EQ(player.records.at(0).worst_edge_late_ns, ToNanoseconds(kPeriod));
}

TEST(PlayTimingTest, MergedTicksBeforeTheCodeBeginsDoNotCount) {
  Player player;
  player.Play("000101011110", {}, -1);
  EXPECT_EQ(player.records.at(0).worst_edge_late_ns, 0);
}

TEST(PlayTimingTest, AFrameCutShortIsPassedOverForTheNextWholeOne) {
  // The player cut the first frame after its start mark and its first bit, and went on with the
  // rest after it; the next frame went out whole.
  const SampleSequence whole = BuildSampleSequence("000101011110");
  std::vector<uint8_t> samples = {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0xFF};
  samples.insert(samples.end(), 44, uint8_t{0x00});
  samples.insert(samples.end(), whole.data(), whole.data() + whole.count / 3);
  Player player;
  player.timing.Begin(kPeriod);
  for (size_t k = 0; k < samples.size(); ++k) {
    const MachineTime deadline = static_cast<MachineTime>(k) * kPeriod;
    player.timing.Tick(deadline, deadline, samples[k]);
  }
  player.timing.End();
  EXPECT_EQ(player.records.at(0).bits, "000101011110");
}

TEST(PlayTimingTest, APlayWithoutAFrameHasNoBits) {
  Player player;
  player.timing.Begin(kPeriod);
  for (int k = 0; k < 3; ++k) player.timing.Tick(k * kPeriod, k * kPeriod + Us(500), uint8_t{0xFF});
  player.timing.End();
  player.timing.End();  // a second end is no further play
  ASSERT_EQ(player.records.size(), 1u);
  EXPECT_EQ(player.records[0].bits, "");
  EXPECT_EQ(player.records[0].worst_edge_late_ns, 500'000);
}

}  // namespace
}  // namespace corvane
