// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <ostream>
#include <thread>

#include "platform/host/monotonic_clock.h"
#include "platform/host/play_timing.h"
#include "platform/host/real_time.h"
#include "platform/machine_time.h"
#include "platform/pc/pc_core.h"

namespace corvane {

/// Runs the interval timer of `core` in real time: a thread of its own sleeps to the timer's next
/// tick on an absolute deadline, computed from the start of the current period, and raises IRQ 0
/// there, so the handler in vector 8 runs on this thread. Ticks that the thread comes too late for
/// merge into one, as a held request does on the interrupt controller. SIGINT is never delivered
/// to this thread.
///
/// A deck takes each piece of a frame only within ±150 µs, which a plain sleep misses on a loaded
/// machine. So the thread runs under SCHED_FIFO where the process may (saying once on `notices`
/// when it may not), with the memory locked where permitted; while the timer runs at a short
/// period it sleeps to shortly before each tick and spins the rest, and keeps the processors out
/// of deep idle states. At the standard rate it only sleeps. Every play's tick lateness goes to a
/// PlayTiming, which reports late level changes on `notices`.
class TickThread : private PortDevice {
 public:
  /// Periods below this are a play's: ticks are met by sleeping and then spinning.
  static constexpr MachineTime kShortPeriod = 5 * kUnitsPerMillisecond;
  /// How long before a tick the sleep ends, under real-time priority: more than a wake-up usually
  /// takes, short enough to keep the spin near a tenth of a processor.
  static constexpr int64_t kSpinNs = 75'000;

  TickThread(PcCore& core, const MonotonicClock& clock, std::ostream& notices,
             PlayTiming::Listener on_play = {});
  /// Stops the thread and waits for it; no tick is raised afterwards.
  ~TickThread() override;
  TickThread(const TickThread&) = delete;
  TickThread& operator=(const TickThread&) = delete;

  /// The timer started a new period: a wait for a tick of the old one ends at once.
  void Reload();
  /// Sees the core's port writes, to learn what each tick's handler put on the data lines.
  PortDevice& port_observer() { return *this; }

 private:
  void Run();
  void Start();
  /// Follows the timer into and out of a short period.
  void FollowTimer(const PcCore::TimerState& timer);
  /// Sleeps until machine time `due`; false when a reload or the stop came first.
  bool SleepTo(MachineTime due, uint64_t reloads);
  bool Interrupted(uint64_t reloads) const { return stop_ || reloads_ != reloads; }
  void Tick(MachineTime due);
  void Write(uint16_t port, uint8_t value, MachineTime when) override;

  PcCore& core_;
  const MonotonicClock& clock_;
  std::ostream& notices_;
  std::mutex mutex_;
  std::condition_variable wake_;
  uint64_t reloads_ = 0;
  bool stop_ = false;
  // Used by the tick thread alone.
  bool real_time_ = false;
  bool told_no_real_time_ = false;
  bool short_period_ = false;
  uint64_t generation_ = ~uint64_t{0};
  std::optional<uint8_t> written_;
  IdleStateLimit idle_limit_;
  PlayTiming timing_;
  std::atomic<std::thread::id> id_;
  std::thread thread_;
};

}  // namespace corvane
