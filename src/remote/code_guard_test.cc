// SPDX-License-Identifier: MIT
#include "remote/code_guard.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <utility>
#include <vector>

#include "deck/virtual_deck.h"
#include "platform/sim/simulation.h"
#include "remote/code_player.h"
#include "remote/key_codes.h"
#include "remote/line_judge.h"
#include "testing/samples.h"

namespace corvane {
namespace {

using test::kSamplePeriod;
using Verdict = CodeJudgement::Verdict;
using Presses = std::vector<std::pair<std::string, int>>;
constexpr auto C = FrameVerdict::kClean;
constexpr auto U = FrameVerdict::kUnreadable;
constexpr auto N = FrameVerdict::kNotSent;

/// The tick (from 1) of a whole play of `bits` that makes the `k`-th level change (from 0) of
/// frame `f`.
int TickOfChange(std::string_view bits, int f, int k) {
  const std::vector<MachineTime> times(3 * (2 + 2 * bits.size()), 0);
  return WholePlay(bits, times)[f * (2 + 2 * bits.size()) + k].sample + 1;
}

/// StopCode's changes: 1 ends the start mark, 2 the space after it, 3 the first bit's mark (a
/// zero), 25 the last bit's mark; 0 begins the frame.
constexpr int kHeaderEnd = 1;
constexpr int kFirstBitMarkEnd = 3;
constexpr int kSecondBitStart = 4;
constexpr int kLastMarkEnd = 25;

struct Stall {
  int tick;
  MachineTime length;
};

struct Played {
  Presses presses;
  CodeJudgement judgement;
};

/// One guarded play of `bits` on the virtual deck, the machine stalling at the given ticks, for a
/// deck that takes a press as `press` says.
Played PlayGuarded(std::string_view bits, const std::vector<Stall>& stalls,
                   const PressModel& press = {}) {
  Simulation sim;
  deck::VirtualDeck deck;
  const uint16_t port = 0x378;
  sim.AttachDevice(port, &deck);
  for (const Stall& s : stalls) sim.ScriptStallInPlay(1, s.tick, s.length);
  CodePlayer player(sim.pc(), port);
  CodeGuard guard(bits, kFrameRepetitions, press);
  const SampleSequence sequence = BuildSampleSequence(bits);
  player.PlaySamples(sequence.data(), sequence.count, &guard);
  deck.Finish(sim.now() + Ms(100));
  Played played;
  for (const deck::KeyPress& p : deck.presses())
    played.presses.emplace_back(KeyName(p.key), p.frames);
  played.judgement = JudgeCode(bits, player.line_changes(), kFrameRepetitions, press);
  return played;
}

struct Case {
  const char* name;
  std::string bits;
  std::vector<Stall> stalls;
  Presses presses;
  std::vector<FrameVerdict> frames;
  Verdict verdict;
};

void ExpectPlays(std::span<const Case> cases, const PressModel& press = {}) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Played played = PlayGuarded(c.bits, c.stalls, press);
    EXPECT_EQ(played.presses, c.presses);
    EXPECT_EQ(played.judgement.frames, c.frames);
    EXPECT_EQ(played.judgement.verdict, c.verdict);
  }
}

TEST(CodeGuardTest, AStallNeverMakesTheDeckTakeTheKeyTwiceNorAnotherKey) {
  const std::string stop(StopCode);
  const std::string a = "10000010" + std::string(KeybCodeSuffix);  // the keyboard code of 'A'
  const Presses stop_with = {{"command 40", 3}};
  const Presses stop_after_first = {{"command 40", 2}};
  const Presses stop_first_alone = {{"command 40", 1}};
  const Case cases[] = {
      {"no stall", stop, {}, stop_with, {C, C, C}, Verdict::kRead},
      {"before the press, in a start mark: that frame is skipped",
       stop,
       {{TickOfChange(stop, 0, kHeaderEnd), Ms(3)}},
       stop_after_first,
       {U, C, C},
       Verdict::kRead},
      {"before the press, in a space: the mark it ends is put back to rest at once",
       stop,
       {{TickOfChange(stop, 0, kSecondBitStart), Ms(3)}},
       stop_after_first,
       {U, C, C},
       Verdict::kRead},
      // Read whole, the first frame would be the key after the track number.
      {"before the press, a zero mark one unit long: skipped before it reads as another key",
       stop,
       {{TickOfChange(stop, 0, kFirstBitMarkEnd), kSamplePeriod}},
       stop_after_first,
       {U, C, C},
       Verdict::kRead},
      // Its last bit read as a one gives the address 31, another device's; the next frame
      // follows as planned.
      {"before the press, the last mark one unit long: the frame is complete, the next follows",
       stop,
       {{TickOfChange(stop, 0, kLastMarkEnd), kSamplePeriod}},
       stop_after_first,
       {U, C, C},
       Verdict::kRead},
      {"after the press, in the middle frame: the code ends there",
       stop,
       {{TickOfChange(stop, 1, kHeaderEnd), Ms(3)}},
       stop_first_alone,
       {C, U, N},
       Verdict::kRead},
      {"after the press, a gap that parts the presses: the code ends as the next frame starts",
       stop,
       {{TickOfChange(stop, 1, 0), Ms(10)}},
       stop_first_alone,
       {C, U, N},
       Verdict::kRead},
      // Whole ticks late, the frame after it goes out whole on the ticks that follow.
      {"after the press, a gap within the press's: nothing is cut",
       stop,
       {{TickOfChange(stop, 1, 0), 5 * kSamplePeriod}},
       stop_with,
       {C, C, C},
       Verdict::kRead},
      {"after the last frame", stop, {{3 * 78 - 10, Ms(10)}}, stop_with, {C, C, C}, Verdict::kRead},
      // Each skipped frame goes on at its rest: its start mark's end and the rest, 49 ticks.
      {"in every frame before the press: nothing is read, and nothing else either",
       stop,
       {{5, Ms(3)}, {49 + 5, Ms(3)}, {2 * 49 + 5, Ms(3)}},
       {},
       {U, U, U},
       Verdict::kLost},
      // Broken by a long space after its twelfth bit, the frame of 'A' reads as a 12-bit frame
      // of address 26: another device's.
      {"a keyboard frame broken after its twelfth bit gives the deck no key",
       a,
       {{TickOfChange(a, 0, 2 + 2 * 12), Ms(5)}},
       {{"keyboard 'A'", 2}},
       {U, C, C},
       Verdict::kRead},
  };
  ExpectPlays(cases);
}

// The virtual deck counts the frames of each run of them; for this deck only a run of two or more
// is a press.
TEST(CodeGuardTest, ADeckOfTwoFramesAPressGetsThemInARowOrTheCodeEndsForAResend) {
  const std::string stop(StopCode);
  const PressModel two{2, 55};
  const Case cases[] = {
      {"no stall", stop, {}, {{"command 40", 3}}, {C, C, C}, Verdict::kRead},
      {"in the first frame: two frames are left to make the press",
       stop,
       {{TickOfChange(stop, 0, kHeaderEnd), Ms(3)}},
       {{"command 40", 2}},
       {U, C, C},
       Verdict::kRead},
      {"in the second frame: one is left, too few, so the code ends and nothing was pressed",
       stop,
       {{TickOfChange(stop, 1, kHeaderEnd), Ms(3)}},
       {{"command 40", 1}},
       {C, U, N},
       Verdict::kLost},
      {"a gap that parts the first frame from the second: the code ends as the second starts",
       stop,
       {{TickOfChange(stop, 1, 0), Ms(10)}},
       {{"command 40", 1}},
       {C, U, N},
       Verdict::kLost},
      // The last mark, a zero, is one sample: the rest after the frame begins right after the
      // sample that begins it, and the cut must end the mark all the same. Left to play, the
      // frame would go out whole with a space that the deck does not take and a half-unit
      // receiver does: a press for that receiver, none for the deck, and no resend.
      {"the first frame unread, the third's last space short: its last mark is cut, for a "
       "resend",
       stop,
       {{TickOfChange(stop, 0, kLastMarkEnd), kSamplePeriod},
        {TickOfChange(stop, 2, kLastMarkEnd - 2), Ms(1) / 5}},
       {{"command 40", 1}},
       {U, C, U},
       Verdict::kLost},
      {"in the third frame, after the press: the code ends there",
       stop,
       {{TickOfChange(stop, 2, kHeaderEnd), Ms(3)}},
       {{"command 40", 2}},
       {C, C, U},
       Verdict::kRead},
  };
  ExpectPlays(cases, two);
}

TEST(CodeGuardTest, WithoutAGuardThePlayGoesOutWhole) {
  // The player's own promise, which a guard narrows: every sample, whatever the line did.
  Simulation sim;
  deck::VirtualDeck deck;
  sim.AttachDevice(0x378, &deck);
  sim.ScriptStallInPlay(1, TickOfChange(StopCode, 1, kHeaderEnd), Ms(3));
  const uint16_t port = 0x378;
  CodePlayer player(sim.pc(), port);
  const SampleSequence sequence = BuildSampleSequence(StopCode);
  player.PlaySamples(sequence.data(), sequence.count);
  EXPECT_EQ(test::Values(test::WritesTo(sim.port_log(), port)), test::Samples(sequence));
}

}  // namespace
}  // namespace corvane
