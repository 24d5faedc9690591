// SPDX-License-Identifier: MIT
#pragma once

namespace corvane {

/// SCHED_FIFO priority of the tick thread: above ordinary work and most kernel threads that run
/// at real-time priority, below the kernel's own watchdogs at 99.
inline constexpr int kTickThreadPriority = 80;

/// Puts the calling thread under SCHED_FIFO at `priority`; false (and the thread unchanged)
/// where the process may not: it lacks root, CAP_SYS_NICE and an RLIMIT_RTPRIO that allows it.
bool EnterRealTimePriority(int priority);

/// Locks the process's memory now and for the future, so no tick waits for a page to come in.
/// Done only where the process's locked memory is unlimited (root, or an unlimited
/// RLIMIT_MEMLOCK): under a finite limit every later allocation beyond it would fail instead.
/// False when the memory stays unlocked.
bool LockMemoryWherePermitted();

/// Timer slack of the calling thread at 1 ns: the kernel then does not defer its wake-ups to
/// merge them with others (the default defers them by up to 50 µs).
void SetFineTimerSlack();

/// Holds the processors out of deep idle states while it is held, through /dev/cpu_dma_latency
/// (the request lasts as long as the descriptor is open). Does nothing where the process may
/// not open it.
class IdleStateLimit {
 public:
  IdleStateLimit() = default;
  ~IdleStateLimit() { Release(); }
  IdleStateLimit(const IdleStateLimit&) = delete;
  IdleStateLimit& operator=(const IdleStateLimit&) = delete;

  /// Asks for a wake-up latency of 0; holding already is no change.
  void Hold();
  void Release();
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace corvane
