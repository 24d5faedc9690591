// SPDX-License-Identifier: MIT
#include "remote/remote_sender.h"

#include <gtest/gtest.h>

#include <csignal>
#include <vector>

#include "deck/virtual_deck.h"
#include "platform/program_exit.h"
#include "platform/sim/simulation.h"
#include "remote/frame_builder.h"
#include "remote/key_codes.h"
#include "remote/transmitter_settings.h"
#include "testing/samples.h"

namespace corvane {
namespace {

using namespace test;

struct Bench {
  Simulation sim;
  TransmitterSettings settings;
  CodePlayer player{sim.pc(), settings.PortLPT};
  RemoteSender sender{sim.dos(), settings.CommandDelay, player};

  /// When each wait began.
  std::vector<MachineTime> WaitStarts() const {
    std::vector<MachineTime> starts;
    for (const Simulation::Wait& w : sim.waits()) starts.push_back(w.start);
    return starts;
  }
  /// When each play began: the sample rate's high byte completes the timer's programming.
  std::vector<MachineTime> PlayStarts() const {
    std::vector<MachineTime> starts;
    for (const PortWrite& w : sim.port_log()) {
      if (w.port == Pc::kTimerChannel0Port && w.value == 0x02) starts.push_back(w.time);
    }
    return starts;
  }
};

TEST(RemoteSenderTest, WaitsTheCommandDelayBeforeEveryCodeARepeatedOneIncluded) {
  Bench b;
  b.settings.CommandDelay = 65;
  b.sender.SendCode(StopCode);
  b.sender.SendCode(StopCode);
  b.sender.SendCode(NameModeCode);
  const MachineTime stop = 234 * kSamplePeriod;
  const MachineTime name_mode = 240 * kSamplePeriod;
  const MachineTime delay = Ms(65);
  EXPECT_EQ(b.WaitStarts(), (std::vector<MachineTime>{0, delay + stop, 2 * (delay + stop)}));
  for (const Simulation::Wait& w : b.sim.waits()) EXPECT_EQ(w.ms, 65);
  EXPECT_EQ(b.PlayStarts(),
            (std::vector<MachineTime>{delay, 2 * delay + stop, 3 * delay + 2 * stop}));
  EXPECT_EQ(b.sim.now(), 3 * delay + 2 * stop + name_mode);

  std::vector<uint8_t> expected = Samples(BuildSampleSequence(StopCode));
  expected.insert(expected.end(), expected.begin(), expected.end());
  const std::vector<uint8_t> name = Samples(BuildSampleSequence(NameModeCode));
  expected.insert(expected.end(), name.begin(), name.end());
  EXPECT_EQ(Values(WritesTo(b.sim.port_log(), b.settings.PortLPT)), expected);
}

TEST(RemoteSenderTest, NoWaitWhenTheCommandDelayIsZero) {
  Bench b;
  b.settings.CommandDelay = 0;
  b.sender.SendCode("1");
  EXPECT_TRUE(b.sim.waits().empty());
  EXPECT_EQ(b.PlayStarts(), std::vector<MachineTime>{0});
  EXPECT_EQ(b.sim.now(), 153 * kSamplePeriod);
}

/// Sends StopCode twice; the exit code of the stop, or -1 when both were sent.
int SendTwiceUntilStopped(Bench& b) {
  try {
    b.sender.SendCode(StopCode);
    b.sender.SendCode(StopCode);
  } catch (const ProgramStop& stop) {
    return stop.exit_code;
  }
  return -1;
}

TEST(RemoteSenderTest, TerminationDuringTheCommandDelayEndsTheWaitAndSendsNothing) {
  Bench b;
  b.settings.CommandDelay = 65;
  b.sim.ScriptTermination(Ms(20), SIGTERM);
  EXPECT_EQ(SendTwiceUntilStopped(b), 128 + SIGTERM);
  EXPECT_EQ(b.sim.now(), Ms(20));
  EXPECT_EQ(b.PlayStarts(), std::vector<MachineTime>{});
  EXPECT_EQ(WritesTo(b.sim.port_log(), b.settings.PortLPT), std::vector<PortWrite>{});
}

TEST(RemoteSenderTest, TerminationDuringAPlayStopsRightAfterTheWholeCode) {
  for (const uint16_t command_delay : {uint16_t{0}, uint16_t{65}}) {
    SCOPED_TRACE(command_delay);
    Bench b;
    b.settings.CommandDelay = command_delay;
    const MachineTime code_end = Ms(command_delay) + 234 * kSamplePeriod;
    b.sim.ScriptTermination(Ms(command_delay) + 100 * kSamplePeriod, SIGHUP);
    EXPECT_EQ(SendTwiceUntilStopped(b), 128 + SIGHUP);
    EXPECT_EQ(b.sim.now(), code_end);  // not a moment of the next command delay
    EXPECT_EQ(b.PlayStarts().size(), 1u);
    EXPECT_EQ(Values(WritesTo(b.sim.port_log(), b.settings.PortLPT)),
              Samples(BuildSampleSequence(StopCode)));
  }
}

/// A sender whose port is the virtual deck, on a simulation whose plays stall where scripted.
struct DeckBench : Bench {
  deck::VirtualDeck deck;
  DeckBench() {
    settings.CommandDelay = 0;
    sim.AttachDevice(settings.PortLPT, &deck);
  }
  /// Stalls `play` (1 for the first) at the end of every frame's start mark, so that no frame
  /// can be read: the stall holds the sample that ends it (the fifth of StopCode's 78 of a
  /// frame), and the player then skips to the frame's rest of 44 samples, so each frame begins
  /// 49 ticks after the one before.
  void StallEveryHeader(int play) {
    for (int f = 0; f < kFrameRepetitions; ++f) sim.ScriptStallInPlay(play, 49 * f + 5, Ms(3));
  }
  /// The deck keys pressed, with each press's frame count.
  std::vector<std::pair<std::string, int>> Presses() {
    deck.Finish(sim.now());
    std::vector<std::pair<std::string, int>> presses;
    for (const deck::KeyPress& p : deck.presses()) presses.emplace_back(KeyName(p.key), p.frames);
    return presses;
  }
};

using Verdict = CodeJudgement::Verdict;
using Presses = std::vector<std::pair<std::string, int>>;
const Presses kOneStop = {{"command 40", 3}};

TEST(RemoteSenderTest, ACodeSentWholeIsNotJudgedDamaged) {
  DeckBench b;
  b.sim.ScriptStall(Ms(1) / 2, Ms(5));  // before the play: in a wait, harmless
  b.sender.SendCode(StopCode);
  EXPECT_EQ(b.sender.damage(), nullptr);
  EXPECT_EQ(b.Presses(), kOneStop);
}

TEST(RemoteSenderTest, ACodeCutAfterItsPressIsNeitherDamagedNorSentAgain) {
  DeckBench b;
  b.sim.ScriptStallInPlay(1, 78 + 5, Ms(3));  // the middle frame's start mark
  b.sender.SendCode(StopCode);
  EXPECT_EQ(b.sender.damage(), nullptr);
  EXPECT_EQ(b.PlayStarts().size(), 1u);
  EXPECT_EQ(b.Presses(), (Presses{{"command 40", 1}}));
}

TEST(RemoteSenderTest, ALostCodeIsSentAgainAfterAPauseAndTheDeckGetsOnePress) {
  DeckBench b;
  b.StallEveryHeader(1);
  b.sender.SendCode(StopCode);
  ASSERT_NE(b.sender.damage(), nullptr);
  const CodeDamage& damage = *b.sender.damage();
  ASSERT_EQ(damage.resent(), 1);
  EXPECT_EQ(damage.plays[0].verdict, Verdict::kLost);
  EXPECT_EQ(damage.last().verdict, Verdict::kRead);
  EXPECT_EQ(b.Presses(), kOneStop);
  const std::vector<MachineTime> plays = b.PlayStarts();
  ASSERT_EQ(plays.size(), 2u);
  EXPECT_EQ(b.sim.waits().back().ms, RemoteSender::kResendPauseMs);
}

TEST(RemoteSenderTest, AShapedCodeGoesOutWithItsFramesAfterItsPause) {
  Bench b;
  b.sender.SendShaped(StopCode, {5, 10, {}});
  EXPECT_EQ(b.WaitStarts(), std::vector<MachineTime>{0});
  EXPECT_EQ(b.sim.waits()[0].ms, 10);
  EXPECT_EQ(b.sim.now(), Ms(10) + 5 * 78 * kSamplePeriod);
  EXPECT_EQ(Values(WritesTo(b.sim.port_log(), b.settings.PortLPT)),
            Samples(BuildSampleSequence(StopCode, 5)));
}

TEST(RemoteSenderTest, ACodeCutBeforeADeckHasItsFramesIsSentAgainWholeAfterTheDecksGap) {
  DeckBench b;
  // One clean frame, then the middle one spoiled: the last alone cannot make a press of two.
  b.sim.ScriptStallInPlay(1, 78 + 5, Ms(3));
  b.sender.SendShaped(StopCode, {3, 0, {2, 300}});
  ASSERT_NE(b.sender.damage(), nullptr);
  const CodeDamage& damage = *b.sender.damage();
  ASSERT_EQ(damage.resent(), 1);
  EXPECT_EQ(damage.plays[0].verdict, Verdict::kLost);
  EXPECT_EQ(damage.last().verdict, Verdict::kRead);
  // 300 units are 180.02 ms: the line rests longer than that before the play again.
  EXPECT_EQ(b.sim.waits().back().ms, 181);
  EXPECT_EQ(b.Presses(), (Presses{{"command 40", 1}, {"command 40", 3}}));
}

TEST(RemoteSenderTest, ACodeLostEveryTimeIsSentAtMostKMaxResendsTimesMore) {
  DeckBench b;
  for (int play = 1; play <= RemoteSender::kMaxResends + 1; ++play) b.StallEveryHeader(play);
  b.sender.SendCode(StopCode);
  ASSERT_NE(b.sender.damage(), nullptr);
  EXPECT_EQ(b.sender.damage()->resent(), RemoteSender::kMaxResends);
  EXPECT_EQ(b.sender.damage()->last().verdict, Verdict::kLost);
  EXPECT_EQ(b.Presses(), Presses{});
  b.sender.SendCode(StopCode);  // the next code starts afresh
  EXPECT_EQ(b.sender.damage(), nullptr);
}

TEST(RemoteSenderTest, ADoubtfulCodeIsNotSentAgain) {
  DeckBench b;
  // The first frame's last mark (a zero) 0.2 ms long, which only the half-unit receiver still
  // reads; then the middle frame's start mark spoiled, so the last frame goes out alone: to that
  // receiver a second press.
  b.sim.ScriptStallInPlay(1, 35, Ms(1) / 5);
  b.sim.ScriptStallInPlay(1, 78 + 5, Ms(3));
  b.sender.SendCode(StopCode);
  ASSERT_NE(b.sender.damage(), nullptr);
  EXPECT_EQ(b.sender.damage()->resent(), 0);
  EXPECT_EQ(b.sender.damage()->last().verdict, Verdict::kDoubtful);
  EXPECT_TRUE(b.sender.damage()->last().may_repeat);
  EXPECT_EQ(b.Presses(), (Presses{{"command 40", 1}}));
}

TEST(RemoteSenderTest, CodesNoReceiverTakesAreNotJudged) {
  DeckBench b;
  b.sender.SendCode("");
  b.sender.SendCode("1");
  EXPECT_EQ(b.sender.damage(), nullptr);
  EXPECT_EQ(b.PlayStarts().size(), 2u);
}

}  // namespace
}  // namespace corvane
