#include "platform/host/tick_thread.h"

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <chrono>

namespace corvane {

namespace {

/// The last stretch before a tick is slept with clock_nanosleep alone, which nothing wakes early;
/// longer waits sleep on the condition variable up to here, so a reload can end them. A play's
/// ticks are closer together than this, so every one of them is a single absolute sleep.
constexpr int64_t kFinalStretchNs = 1'000'000;

}  // namespace

TickThread::TickThread(PcCore& core, const MonotonicClock& clock) : core_(core), clock_(clock) {
  // The new thread inherits the blocked SIGINT, so Ctrl-C always reaches the program's thread
  // and interrupts its waits there.
  sigset_t interrupt, previous;
  sigemptyset(&interrupt);
  sigaddset(&interrupt, SIGINT);
  pthread_sigmask(SIG_BLOCK, &interrupt, &previous);
  thread_ = std::thread([this] { Run(); });
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

TickThread::~TickThread() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void TickThread::Reload() {
  {
    std::lock_guard lock(mutex_);
    ++reloads_;
  }
  wake_.notify_all();
}

void TickThread::Run() {
  MachineTime last = clock_.Now();
  for (;;) {
    uint64_t reloads;
    {
      std::lock_guard lock(mutex_);
      if (stop_) return;
      reloads = reloads_;
    }
    const MachineTime due = core_.NextTickAfter(last);
    if (!SleepTo(due, reloads)) continue;
    core_.RaiseTimerIrq();
    last = std::max(due, clock_.Now());
  }
}

bool TickThread::SleepTo(MachineTime due, uint64_t reloads) {
  {
    std::unique_lock lock(mutex_);
    const int64_t remaining = ToNanoseconds(due - clock_.Now());
    if (remaining > kFinalStretchNs) {
      wake_.wait_for(lock, std::chrono::nanoseconds(remaining - kFinalStretchNs),
                     [&] { return Interrupted(reloads); });
    }
    if (Interrupted(reloads)) return false;
  }
  MonotonicClock::SleepUntil(clock_.Deadline(due));
  std::lock_guard lock(mutex_);
  return !Interrupted(reloads);
}

}  // namespace corvane
