// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <memory>
#include <ostream>

#include "platform/host/monotonic_clock.h"
#include "platform/host/tick_thread.h"
#include "platform/pc/pc_core.h"

namespace corvane {

/// The PC on Linux in real time: machine time is CLOCK_MONOTONIC since the PC was made, and a
/// tick thread raises the timer's ticks at their deadlines, so vector 8's handler runs on that
/// thread beside the program.
class HostPc final : public PcCore {
 public:
  /// The tick thread's notices (no real-time priority, a code that went out late) go to
  /// `notices`; each finished play goes to `on_play`, for a benchmark. With `ticking` false there
  /// is no tick thread and the timer never ticks (tests of what a stopped timer does).
  HostPc(bool ticking, std::ostream& notices, PlayTiming::Listener on_play = {});
  /// Stops the tick thread before anything else goes.
  ~HostPc() override;

  /// Blocks until the next handler has run; false when none ran within `limit`, not counting
  /// the time the process spent stopped.
  bool Halt(std::chrono::milliseconds limit) override;
  /// Woken once, by the handler after which `count` is 0: a play's end, not its every tick.
  bool HaltUntilZero(const std::atomic<uint16_t>& count, std::chrono::milliseconds limit) override {
    return WaitForZero(count, limit);
  }
  /// The port writes themselves take longer than the recovery pause a timer needs.
  void IoDelay() override {}

 private:
  void TimerReloaded() override;

  MonotonicClock clock_;
  std::unique_ptr<TickThread> ticks_;
};

}  // namespace corvane
