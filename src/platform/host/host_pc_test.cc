// SPDX-License-Identifier: MIT
#include "platform/host/host_pc.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#include "platform/host/host_platform.h"
#include "testing/host_options.h"

namespace corvane {
namespace {

using test::Quiet;

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

/// A vector-8 handler that counts the ticks and acknowledges them (or not).
struct TickCounter {
  Pc* pc;
  bool acknowledge = true;
  std::atomic<int> ticks{0};

  static void Tick(void* context) {
    auto* self = static_cast<TickCounter*>(context);
    ++self->ticks;
    if (self->acknowledge) self->pc->Out(Pc::kInterruptControllerPort, Pc::kEndOfInterrupt);
  }
  InterruptVector vector() { return {&TickCounter::Tick, this}; }
};

void ProgramTimer(Pc& pc, uint16_t divisor) {
  pc.Out(Pc::kTimerControlPort, 0x36);
  pc.Out(Pc::kTimerChannel0Port, divisor & 0xFF);
  pc.Out(Pc::kTimerChannel0Port, divisor >> 8);
}

TEST(HostTickTest, DivisorOf716TicksAboutEvery600Microseconds) {
  HostPlatform host({}, Quiet());
  TickCounter counter{&host.pc()};
  host.pc().SetVector(Pc::kTimerVector, counter.vector());
  ProgramTimer(host.pc(), 716);
  const auto start = Clock::now();
  while (counter.ticks < 100) ASSERT_TRUE(host.pc().Halt(1000ms));
  const auto elapsed = Clock::now() - start;
  // 100 periods are 60 ms; a loose bound, the precision is the benchmarks' to measure.
  EXPECT_GE(elapsed, 50ms);
  EXPECT_LE(elapsed, 2s);
  ProgramTimer(host.pc(), 0);
  host.pc().SetVector(Pc::kTimerVector, host.core().bios_timer_vector());
}

TEST(HostTickTest, TheStandardRateRunsTheBiosHandler) {
  HostPlatform host({}, Quiet());
  while (host.core().bios_ticks() < 2) ASSERT_TRUE(host.pc().Halt(1000ms));
}

TEST(HostTickTest, HaltIsFalseWhenNoTickComes) {
  HostPlatform host({}, Quiet());
  TickCounter counter{&host.pc(), false};
  host.pc().SetVector(Pc::kTimerVector, counter.vector());
  ProgramTimer(host.pc(), 716);
  ASSERT_TRUE(host.pc().Halt(1000ms));
  // No end of interrupt: the controller holds every later tick.
  EXPECT_FALSE(host.pc().Halt(50ms));
  EXPECT_EQ(counter.ticks, 1);
}

TEST(HostTickTest, AReprogrammedTimerDoesNotWaitOutTheOldPeriod) {
  HostPlatform host({}, Quiet());
  TickCounter counter{&host.pc()};
  host.pc().SetVector(Pc::kTimerVector, counter.vector());
  // Right after a tick at the standard rate the next old tick is 55 ms away; the best of three
  // tries stays far below that unless the tick thread sleeps through the reprogramming.
  auto best = Clock::duration::max();
  for (int attempt = 0; attempt < 3; ++attempt) {
    ASSERT_TRUE(host.pc().Halt(1000ms));
    const auto start = Clock::now();
    ProgramTimer(host.pc(), 716);
    ASSERT_TRUE(host.pc().Halt(1000ms));
    best = std::min(best, Clock::now() - start);
    ProgramTimer(host.pc(), 0);
  }
  EXPECT_LT(best, 30ms);
}

}  // namespace
}  // namespace corvane
