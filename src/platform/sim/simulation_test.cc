// SPDX-License-Identifier: MIT
#include "platform/sim/simulation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <sstream>

#include <vector>

#include "platform/program_exit.h"
#include "testing/recording_port.h"

namespace corvane {
namespace {

/// A vector-8 handler that notes the time of every tick and acknowledges it (or not).
struct TickLog {
  Simulation* sim;
  bool acknowledge = true;
  std::vector<MachineTime> times;

  static void Tick(void* context) {
    auto* self = static_cast<TickLog*>(context);
    self->times.push_back(self->sim->now());
    if (self->acknowledge) self->sim->pc().Out(Pc::kInterruptControllerPort, Pc::kEndOfInterrupt);
  }
  InterruptVector vector() { return {&TickLog::Tick, this}; }
};

void ProgramTimer(Pc& pc, uint16_t divisor) {
  pc.Out(Pc::kTimerControlPort, 0x36);
  pc.Out(Pc::kTimerChannel0Port, divisor & 0xFF);
  pc.Out(Pc::kTimerChannel0Port, divisor >> 8);
}

TEST(SimulatedPcTest, ConsoleStreamTakesEachWriteAsItComesAndNothingIsKept) {
  std::ostringstream console;
  Simulation sim({}, Simulation::Options{.console = &console});
  sim.dos().Write("Sending");
  EXPECT_EQ(console.str(), "Sending");
  sim.dos().WriteLn();
  EXPECT_EQ(console.str(), "Sending\n");
  EXPECT_EQ(sim.console(), "");
}

TEST(SimulatedPcTest, APaceIsToldEveryMoveOfTheClockAndMayScriptWhatComesThen) {
  Simulation sim;
  std::vector<MachineTime> told;
  bool scripted = false;
  sim.SetPace([&](MachineTime to) {
    EXPECT_GT(to, sim.now());  // told before the clock gets there
    told.push_back(to);
    if (!scripted) sim.ScriptKey(sim.now(), 'x');
    scripted = true;
  });
  sim.dos().Delay(200);
  ASSERT_GE(told.size(), 4u);  // the standard rate's ticks, every 54.9 ms, then the wait's end
  EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
  EXPECT_EQ(told.back(), Ms(200));
  EXPECT_EQ(sim.now(), Ms(200));
  EXPECT_TRUE(sim.dos().KeyPressed());
  EXPECT_EQ(sim.dos().ReadKey(), 'x');
}

TEST(SimulatedPcTest, TicksComeExactlyOneDivisorApart) {
  Simulation sim;
  TickLog log{&sim, true, {}};
  sim.pc().SetVector(Pc::kTimerVector, log.vector());
  sim.AdvanceTo(Ms(1));
  const MachineTime start = sim.now();
  ProgramTimer(sim.pc(), 716);
  sim.AdvanceTo(start + 10 * 716 * kUnitsPerCycle);
  ASSERT_EQ(log.times.size(), 10u);
  for (size_t k = 0; k < log.times.size(); ++k) {
    EXPECT_EQ(log.times[k], start + static_cast<MachineTime>(k + 1) * 716 * kUnitsPerCycle);
  }
}

TEST(SimulatedPcTest, AStallHoldsTheTickDueAndMergesTheTicksItCovers) {
  constexpr MachineTime kPeriod = 716 * kUnitsPerCycle;
  for (const bool in_play : {false, true}) {
    SCOPED_TRACE(in_play ? "at a play's tick" : "at a time");
    Simulation sim;
    TickLog log{&sim, true, {}};
    sim.pc().SetVector(Pc::kTimerVector, log.vector());
    const MachineTime start = Ms(1);
    sim.AdvanceTo(start);
    ProgramTimer(sim.pc(), 716);
    // The third tick is held 2.5 periods: it comes then, the two it covered merge into it, and
    // the ticks after keep the timer's own schedule.
    if (in_play) {
      sim.ScriptStallInPlay(1, 3, 5 * kPeriod / 2);
    } else {
      sim.ScriptStall(start + 3 * kPeriod - 1, 5 * kPeriod / 2 + 1);
    }
    sim.AdvanceTo(start + 7 * kPeriod);
    EXPECT_EQ(log.times, (std::vector<MachineTime>{start + kPeriod, start + 2 * kPeriod,
                                                   start + 3 * kPeriod + 5 * kPeriod / 2,
                                                   start + 6 * kPeriod, start + 7 * kPeriod}));
  }
}

TEST(SimulatedPcTest, StandardRateAndTheBiosHandler) {
  Simulation sim;
  sim.AdvanceTo(kUnitsPerSecond);
  // 65536 cycles per tick: 18.2065 ticks a second.
  EXPECT_EQ(sim.core().bios_ticks(), 18u);
  EXPECT_EQ(sim.pc().GetVector(Pc::kTimerVector), sim.core().bios_timer_vector());
}

TEST(SimulatedPcTest, MissingEndOfInterruptHoldsTheNextTick) {
  Simulation sim;
  TickLog log{&sim, false, {}};
  sim.pc().SetVector(Pc::kTimerVector, log.vector());
  ProgramTimer(sim.pc(), 716);
  sim.AdvanceTo(5 * 716 * kUnitsPerCycle);
  EXPECT_EQ(log.times.size(), 1u);
  EXPECT_TRUE(sim.core().irq_requested());
  // The end of interrupt lets the held tick through at once.
  log.acknowledge = true;
  sim.pc().Out(Pc::kInterruptControllerPort, Pc::kEndOfInterrupt);
  ASSERT_EQ(log.times.size(), 2u);
  EXPECT_EQ(log.times[1], sim.now());
}

TEST(SimulatedPcTest, DisabledInterruptsHoldATickUntilEnabled) {
  Simulation sim;
  TickLog log{&sim, true, {}};
  sim.pc().SetVector(Pc::kTimerVector, log.vector());
  ProgramTimer(sim.pc(), 716);
  sim.pc().DisableInterrupts();
  sim.AdvanceTo(3 * 716 * kUnitsPerCycle + 5);
  EXPECT_TRUE(log.times.empty());
  sim.pc().EnableInterrupts();
  ASSERT_EQ(log.times.size(), 1u);  // the held ticks merge into one request
  EXPECT_EQ(log.times[0], 3 * 716 * kUnitsPerCycle + 5);
}

TEST(SimulatedPcTest, HaltReturnsAfterTheNextHandledTickOrFailsWhenTheTimerStops) {
  Simulation sim;
  ProgramTimer(sim.pc(), 716);
  EXPECT_TRUE(sim.pc().Halt(std::chrono::milliseconds(1000)));
  EXPECT_EQ(sim.now(), 716 * kUnitsPerCycle);
  sim.StopTimerAt(sim.now() + 1);
  EXPECT_FALSE(sim.pc().Halt(std::chrono::milliseconds(1000)));
  EXPECT_EQ(sim.now(), 716 * kUnitsPerCycle + Ms(1000));
}

TEST(SimulatedPcTest, PortWritesAreLoggedWithTheirTimesAndReachDevices) {
  test::RecordingPort device;
  Simulation sim;
  sim.AttachDevice(0x378, &device);
  sim.pc().Out(0x378, 0xFF);
  sim.AdvanceTo(Ms(2));
  sim.pc().Out(0x278, 0x01);
  EXPECT_EQ(device.ValuesTo(0x378), std::vector<uint8_t>{0xFF});
  ASSERT_GE(sim.port_log().size(), 2u);
  EXPECT_EQ(sim.port_log().front(), (PortWrite{0, 0x378, 0xFF}));
  EXPECT_EQ(sim.port_log().back(), (PortWrite{Ms(2), 0x278, 0x01}));
}

TEST(SimulatedDosTest, ConsoleKeysAndWaits) {
  Simulation sim({"titles.txt"});
  Dos& dos = sim.dos();
  EXPECT_EQ(dos.ParamCount(), 1);
  EXPECT_EQ(dos.ParamStr(1), "titles.txt");
  dos.Write("ab");
  dos.WriteNumber(7, 3);
  dos.WriteNumber(255, 0);
  dos.WriteLn();
  EXPECT_EQ(sim.console(), "ab  7255\n");
  sim.ScriptKey(Ms(10), 'x');
  EXPECT_FALSE(dos.KeyPressed());
  dos.Delay(10);
  EXPECT_EQ(sim.now(), Ms(10));
  EXPECT_TRUE(dos.KeyPressed());
  EXPECT_EQ(dos.ReadKey(), 'x');
  dos.Delay(0);
  ASSERT_EQ(sim.waits().size(), 1u);
}

TEST(SimulatedDosTest, CtrlBreakStopsAtTheEndOfTheNextWrite) {
  Simulation sim;
  sim.ScriptKey(0, 'q');
  sim.ScriptBreak(0);
  try {
    sim.dos().Write("abc");
    FAIL() << "no stop";
  } catch (const ProgramStop& stop) {
    EXPECT_EQ(stop.exit_code, 255);
  }
  EXPECT_EQ(sim.console(), "abc^C\n");
  EXPECT_FALSE(sim.dos().KeyPressed());  // the keyboard was emptied
}

TEST(SimulatedDosTest, CtrlBreakEndsAWaitAtOnce) {
  Simulation sim;
  sim.ScriptBreak(Ms(7));
  try {
    sim.dos().Delay(10000);
    FAIL() << "no stop";
  } catch (const ProgramStop& stop) {
    EXPECT_EQ(stop.exit_code, 255);
  }
  EXPECT_EQ(sim.now(), Ms(7));
  EXPECT_EQ(sim.console(), "^C\n");
}

TEST(SimulatedDosTest, CtrlBreakStopsAtTheNextReadKey) {
  Simulation sim;
  sim.ScriptKey(0, 'q');
  sim.ScriptBreak(0);
  EXPECT_THROW(sim.dos().ReadKey(), ProgramStop);
  EXPECT_EQ(sim.console(), "^C\n");
}

TEST(SimulatedDosTest, InjectedReadErrorAndMemoryFiles) {
  Simulation sim;
  sim.AddFile("t.txt", "one\r\ntwo\r\n", 6);
  auto file = sim.dos().OpenText("t.txt");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->ReadLine(), "one");
  EXPECT_THROW(file->ReadLine(), RunTimeError);
  EXPECT_EQ(sim.dos().OpenText("no such file"), nullptr);
}

TEST(SimulatedDosTest, TerminationStopsAtEverySafePointWithItsSignalsCode) {
  struct SafePoint {
    const char* name;
    void (*call)(Dos&);
  };
  const SafePoint points[] = {
      {"Write", [](Dos& dos) { dos.Write("a"); }},
      {"KeyPressed", [](Dos& dos) { dos.KeyPressed(); }},
      {"ReadKey", [](Dos& dos) { dos.ReadKey(); }},
      {"Delay(0)", [](Dos& dos) { dos.Delay(0); }},
  };
  for (const SafePoint& point : points) {
    SCOPED_TRACE(point.name);
    Simulation sim;
    sim.ScriptKey(0, 'q');
    sim.ScriptTermination(0, SIGTERM);
    sim.ScriptTermination(0, SIGQUIT);  // the first one counts
    try {
      point.call(sim.dos());
      FAIL() << "no stop";
    } catch (const ProgramStop& stop) {
      EXPECT_EQ(stop.exit_code, 128 + SIGTERM);
    }
    EXPECT_EQ(sim.console(), "");  // a write after the signal would show what the deck never got
    EXPECT_NO_THROW(sim.dos().Write("b"));  // taken once
  }
}

TEST(SimulatedDosTest, TerminationEndsAWaitAtOnceAndWritesNothing) {
  Simulation sim;
  sim.ScriptTermination(Ms(7), SIGQUIT);
  EXPECT_THROW(sim.dos().Delay(1000), ProgramStop);
  EXPECT_EQ(sim.now(), Ms(7));
  EXPECT_EQ(sim.console(), "");
  sim.ScriptKey(Ms(50), 'x');
  sim.ScriptTermination(Ms(9), SIGHUP);
  EXPECT_THROW(sim.dos().ReadKey(), ProgramStop);  // the wait for the key ends too
  EXPECT_EQ(sim.now(), Ms(9));
}

}  // namespace
}  // namespace corvane
