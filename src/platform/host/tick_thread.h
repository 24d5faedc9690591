#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "platform/host/monotonic_clock.h"
#include "platform/pc/machine_time.h"
#include "platform/pc/pc_core.h"

namespace corvane {

/// Runs the interval timer of `core` in real time: a thread of its own sleeps to the timer's next
/// tick on an absolute deadline, computed from the start of the current period, and raises IRQ 0
/// there, so the handler in vector 8 runs on this thread. Ticks that the thread comes too late for
/// merge into one, as a held request does on the interrupt controller. SIGINT is never delivered
/// to this thread.
class TickThread {
 public:
  TickThread(PcCore& core, const MonotonicClock& clock);
  /// Stops the thread and waits for it; no tick is raised afterwards.
  ~TickThread();
  TickThread(const TickThread&) = delete;
  TickThread& operator=(const TickThread&) = delete;

  /// The timer started a new period: a wait for a tick of the old one ends at once.
  void Reload();

 private:
  void Run();
  /// Sleeps until machine time `due`; false when a reload or the stop came first.
  bool SleepTo(MachineTime due, uint64_t reloads);
  bool Interrupted(uint64_t reloads) const { return stop_ || reloads_ != reloads; }

  PcCore& core_;
  const MonotonicClock& clock_;
  std::mutex mutex_;
  std::condition_variable wake_;
  uint64_t reloads_ = 0;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace corvane
