// SPDX-License-Identifier: MIT
#include "remote/code_player.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/program_exit.h"
#include "platform/sim/simulation.h"
#include "remote/frame_builder.h"
#include "remote/key_codes.h"
#include "remote/transmitter_settings.h"
#include "testing/samples.h"

namespace corvane {
namespace {

using namespace test;

// Plays samples through a CodePlayer on a simulated PC and compares what the machine recorded with
// logs worked out beforehand. PlayedTicks, CompletePlay and AppendTimerProgramming build the
// expected port writes with their times, so a write that is missing, extra, late or out of order
// fails the comparison. Each test makes its own Bench, whose simulation holds the port log, clock,
// timer divisor and vector that the checks read.
constexpr MachineTime kStart = Ms(3);  // before the first tick at the standard rate

using Log = std::vector<PortWrite>;

// The three writes share one time because programming the timer takes no simulated time. Control
// byte 0x36 announces a low byte and then a high byte, so `low` has to go out first.
void AppendTimerProgramming(Log& log, MachineTime at, uint8_t low, uint8_t high) {
  log.push_back({at, Pc::kTimerControlPort, 0x36});
  log.push_back({at, Pc::kTimerChannel0Port, low});
  log.push_back({at, Pc::kTimerChannel0Port, high});
}

/// The port log of a play of `samples` that begins at `start` and runs `ticks` ticks: the sample
/// rate set, one sample and one end of interrupt per tick, 716 input-clock cycles apart.
Log PlayedTicks(MachineTime start, uint16_t port, const std::vector<uint8_t>& samples,
                size_t ticks) {
  Log log;
  // 0x02CC is 716, the divisor for one sample per period.
  AppendTimerProgramming(log, start, 0xCC, 0x02);
  for (size_t k = 1; k <= ticks; ++k) {
    // Counting from 1 puts the first sample one whole period after `start`, not at `start` itself.
    const MachineTime at = start + static_cast<MachineTime>(k) * kSamplePeriod;
    log.push_back({at, port, samples[k - 1]});
    log.push_back({at, Pc::kInterruptControllerPort, Pc::kEndOfInterrupt});
  }
  return log;
}

/// The whole port log of a complete play: the ticks, then the standard rate set back.
Log CompletePlay(MachineTime start, uint16_t port, const std::vector<uint8_t>& samples) {
  Log log = PlayedTicks(start, port, samples, samples.size());
  // The reset carries the time of the last tick, with no period of rest after it. A divisor
  // written as 0 counts as 65536, the standard rate.
  AppendTimerProgramming(log, start + static_cast<MachineTime>(samples.size()) * kSamplePeriod, 0,
                         0);
  return log;
}

// `sim` and `settings` come before `player` because members are built in declaration order and the
// player's initialiser uses both.
struct Bench {
  Simulation sim;
  TransmitterSettings settings;
  CodePlayer player{sim.pc(), settings.PortLPT};

  void Play(const std::vector<uint8_t>& samples) {
    player.PlaySamples(samples.data(), static_cast<uint16_t>(samples.size()));
  }
  void ExpectTimerAndVectorPutBack() {
    EXPECT_EQ(sim.core().timer_state().divisor, 65536u);
    EXPECT_EQ(sim.pc().GetVector(Pc::kTimerVector), sim.core().bios_timer_vector());
  }
};

TEST(CodePlayerTest, PlaysEverySampleOnePeriodApartAndPutsTheTimerBack) {
  const std::vector<uint8_t> cases[] = {
      Samples(BuildSampleSequence(StopCode)),
      {MarkSample},
  };
  for (const std::vector<uint8_t>& samples : cases) {
    SCOPED_TRACE(samples.size());
    // A fresh machine for each case keeps the earlier play out of the port log.
    Bench b;
    b.sim.AdvanceTo(kStart);
    b.Play(samples);
    EXPECT_EQ(b.sim.port_log(), CompletePlay(kStart, 0x378, samples));
    EXPECT_EQ(b.sim.now(), kStart + static_cast<MachineTime>(samples.size()) * kSamplePeriod);
    b.ExpectTimerAndVectorPutBack();
    // The indicator cell keeps the last sample shown; after a whole code the lines rest at 0x00.
    EXPECT_EQ(b.sim.core().screen(0), samples.back());
    EXPECT_EQ(b.sim.core().screen(1), CodePlayer::kIndicatorAttribute);
  }
}

TEST(CodePlayerTest, CountZeroTouchesNothing) {
  Bench b;
  b.sim.AdvanceTo(kStart);
  const uint8_t sample = MarkSample;
  b.player.PlaySamples(&sample, 0);
  EXPECT_TRUE(b.sim.port_log().empty());
  EXPECT_EQ(b.sim.now(), kStart);
  EXPECT_EQ(b.sim.core().screen(1), 0);
  b.ExpectTimerAndVectorPutBack();
}

TEST(CodePlayerTest, PortAddressIsReadAtEveryPlay) {
  Bench b;
  const std::vector<uint8_t> first = {MarkSample, SpaceSample};
  const std::vector<uint8_t> second = {MarkSample, MarkSample, SpaceSample};
  b.Play(first);
  // Changed after the player was built, so the second play finds the new port only if the player
  // still refers to `settings`.
  b.settings.PortLPT = 0x278;
  b.Play(second);
  EXPECT_EQ(Values(WritesTo(b.sim.port_log(), 0x378)), first);
  EXPECT_EQ(Values(WritesTo(b.sim.port_log(), 0x278)), second);
}

TEST(CodePlayerTest, PutsBackTheVectorItFoundAndTheStandardRate) {
  struct OtherHandler {
    Pc* pc;
    static void Tick(void* context) {
      static_cast<OtherHandler*>(context)->pc->Out(Pc::kInterruptControllerPort,
                                                   Pc::kEndOfInterrupt);
    }
  } other{nullptr};
  // Sees which handler vector 8 holds whenever the port is written.
  struct VectorProbe : PortDevice {
    Pc* pc;
    std::vector<InterruptVector> seen;
    void Write(uint16_t, uint8_t, MachineTime) override {
      seen.push_back(pc->GetVector(Pc::kTimerVector));
    }
  } probe;
  // Declared after `other` and `probe`, so it is destroyed before the two objects it is given
  // pointers to.
  Bench b;
  other.pc = probe.pc = &b.sim.pc();
  const InterruptVector found{&OtherHandler::Tick, &other};
  b.sim.pc().SetVector(Pc::kTimerVector, found);
  b.sim.pc().Out(Pc::kTimerControlPort, 0x36);  // a faster rate than the standard one
  b.sim.pc().Out(Pc::kTimerChannel0Port, 0x00);
  // Low 0x00 and high 0x10 make divisor 4096, 16 times the standard rate.
  b.sim.pc().Out(Pc::kTimerChannel0Port, 0x10);
  b.sim.AttachDevice(0x378, &probe);
  b.Play({MarkSample, SpaceSample});
  const InterruptVector player{&CodePlayer::PlayerTick, &b.player};
  EXPECT_EQ(probe.seen, (std::vector<InterruptVector>{player, player}));
  EXPECT_EQ(b.sim.pc().GetVector(Pc::kTimerVector), found);
  // The 4096 found before the play does not come back, unlike the vector.
  EXPECT_EQ(b.sim.core().timer_state().divisor, 65536u);
}

TEST(CodePlayerTest, StoppedTimerEndsThePlayWithARunTimeErrorAndPutsEverythingBack) {
  Bench b;
  const std::vector<uint8_t> samples = Samples(BuildSampleSequence(StopCode));
  b.sim.AdvanceTo(kStart);
  // One time unit past the tenth tick, so ten samples go out and the eleventh tick never comes.
  b.sim.StopTimerAt(kStart + 10 * kSamplePeriod + 1);  // mid-mark: sample 10 is 0xFF
  try {
    b.Play(samples);
    FAIL() << "the play returned";
  } catch (const RunTimeError& e) {
    EXPECT_EQ(e.fault, Fault::kTimerStopped);
  }
  ASSERT_EQ(samples[9], MarkSample);
  Log expected = PlayedTicks(kStart, 0x378, samples, 10);
  // The player waits 1000 ms from the last tick it saw before giving up.
  const MachineTime given_up = kStart + 10 * kSamplePeriod + Ms(1000);
  AppendTimerProgramming(expected, given_up, 0, 0);
  // Sample 10 left the line high, so the player ends with a space to bring it low.
  expected.push_back({given_up, 0x378, SpaceSample});
  EXPECT_EQ(b.sim.port_log(), expected);
  b.ExpectTimerAndVectorPutBack();
}

}  // namespace
}  // namespace corvane
