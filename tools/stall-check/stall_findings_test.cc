// SPDX-License-Identifier: MIT
// The stall check's reading of a recorded line: the line comes from the player on the simulated
// machine, stalled at the ticks that cut a code's frames, and is read as the check reads the
// stand-in port's record.
#include "stall_findings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sim/simulation.h"
#include "remote/code_player.h"
#include "remote/frame_builder.h"
#include "remote/line_judge.h"
#include "remote/remote_sender.h"

namespace corvane::stall_check {
namespace {

constexpr uint16_t kPort = 0x378;
constexpr int64_t kPlayGapNs = 12'000'000;
/// The keyboard code of 'd': its first seven bits, alone, are the value 100.
constexpr std::string_view kD = "00100110101110000110";
/// A deck that takes a key after two frames of it in a row.
constexpr PressModel kTwoFrames{2, 55};

/// The tick (from 1) of a whole play of `bits` that makes the `k`-th level change of its first
/// frame.
int TickOfChange(std::string_view bits, int k) {
  const std::vector<MachineTime> times(2 + 2 * bits.size(), 0);
  return WholePlay(bits, times, 1)[static_cast<size_t>(k)].sample + 1;
}

struct Stall {
  int play;
  int tick;
  MachineTime length;
};

/// The line of `bits` sent once to the two-frame deck (and again as often as the sender does),
/// the machine stalling as `stalls` say, as the stand-in port would record it; its first `plays`
/// plays only, when given.
PortRecord Record(std::string_view bits, const std::vector<Stall>& stalls, size_t plays = 0) {
  Simulation sim;
  for (const Stall& s : stalls) sim.ScriptStallInPlay(s.play, s.tick, s.length);
  const uint16_t port = kPort;
  const uint16_t delay = 20;
  CodePlayer player(sim.pc(), port);
  RemoteSender sender(sim.dos(), delay, player);
  sender.SendShaped(bits, {kFrameRepetitions, delay, kTwoFrames});
  PortRecord record;
  for (const corvane::PortWrite& w : sim.port_log()) {
    if (w.port != kPort) continue;
    const int64_t ns = ToNanoseconds(w.time);
    if (plays > 0 && !record.writes.empty() && ns - record.writes.back().ns > kPlayGapNs &&
        --plays == 0) {
      break;
    }
    record.writes.push_back({ns, w.value});
  }
  return record;
}

TEST(StallFindingsTest, ACodeSentAgainAfterEveryFrameOfItWasCutIsNoLostKey) {
  const MachineTime ms = kUnitsPerMillisecond;
  // The eleventh bit's mark 0.2 ms long leaves the space after it short, and the first frame
  // is cut as the twelfth mark begins: on the line eleven bits, and a mark put back to rest at
  // once (which a reading by write counts alone takes for a twelfth bit, a zero, and so for a
  // whole 12-bit frame, the deck key 100). The frame after it is cut in its start mark, too few
  // frames are left, and the code goes again whole.
  const int eleventh_mark_end = TickOfChange(kD, 2 + 2 * 10 + 1);
  const int cut = TickOfChange(kD, 2 + 2 * 11);
  const int second_header_end = cut + 1 + 45 + 4;
  const std::vector<Stall> cut_after_twelve = {{1, eleventh_mark_end, ms / 5},
                                               {1, second_header_end, 3 * ms}};
  // Both frames cut in their start marks: nothing of the code is on the line.
  const int header_end = TickOfChange(kD, 1);
  const std::vector<Stall> cut_at_once = {{2, header_end, 3 * ms}, {2, header_end + 49, 3 * ms}};
  std::vector<Stall> cut_twice = cut_after_twelve;
  cut_twice.insert(cut_twice.end(), cut_at_once.begin(), cut_at_once.end());
  struct Case {
    const char* name;
    std::vector<Stall> stalls;
    size_t plays_kept;
    int plays;
    int lost;
  };
  const Case cases[] = {
      {"whole", {}, 0, 1, 0},
      {"cut after its eleventh bit, then sent again whole", cut_after_twelve, 0, 2, 0},
      {"cut, then cut in its start marks, then whole", cut_twice, 0, 3, 0},
      // What follows it is left out: the check still finds a key the deck never got.
      {"cut, and nothing after it", cut_after_twelve, 1, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DeckFindings findings =
        ReadDeck(Record(kD, c.stalls, c.plays_kept), kPlayGapNs, nullptr, kTwoFrames.frames);
    EXPECT_EQ(findings.plays, c.plays);
    EXPECT_EQ(findings.lost, c.lost);
    EXPECT_EQ(findings.doubled, 0);
    EXPECT_EQ(findings.other_keys, 0);
  }
}

}  // namespace
}  // namespace corvane::stall_check
