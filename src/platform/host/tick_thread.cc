// SPDX-License-Identifier: MIT
#include "platform/host/tick_thread.h"

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "platform/host/deadline_wait.h"
#include "platform/program_voice.h"

namespace corvane {

namespace {

/// The last stretch before a tick is slept with clock_nanosleep alone, which nothing wakes early;
/// longer waits sleep on the condition variable up to here, so a reload can end them. A play's
/// ticks are closer together than this, so every one of them is a single absolute sleep.
constexpr int64_t kFinalStretchNs = 1'000'000;

/// Stack the thread touches at its start, so that no tick waits for a fresh stack page.
constexpr size_t kStackPrefault = 64 * 1024;

void PrefaultStack() {
  volatile char touched[kStackPrefault];
  std::memset(const_cast<char*>(touched), 0, sizeof touched);
}

constexpr const char* kNoRealTimeNotice =
    "no real-time priority for the timer, so codes may break up on a busy machine; allow it "
    "with 'setcap cap_sys_nice+ep' on the program or an rtprio limit in "
    "/etc/security/limits.conf";

}  // namespace

TickThread::TickThread(PcCore& core, const MonotonicClock& clock, std::ostream& notices,
                       PlayTiming::Listener on_play)
    : core_(core), clock_(clock), notices_(notices), timing_(std::move(on_play)) {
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

void TickThread::Start() {
  id_ = std::this_thread::get_id();
  real_time_ = EnterRealTimePriority(kTickThreadPriority);
  LockMemoryWherePermitted();
  SetFineTimerSlack();
  PrefaultStack();
}

void TickThread::Run() {
  Start();
  MachineTime last = clock_.Now();
  for (;;) {
    uint64_t reloads;
    {
      std::lock_guard lock(mutex_);
      if (stop_) break;
      reloads = reloads_;
    }
    FollowTimer(core_.timer_state());
    const MachineTime due = core_.NextTickAfter(last);
    if (!SleepTo(due, reloads)) continue;
    Tick(due);
    last = std::max(due, clock_.Now());
  }
  timing_.End();
}

void TickThread::FollowTimer(const PcCore::TimerState& timer) {
  if (timer.generation == generation_) return;
  generation_ = timer.generation;
  timing_.End();
  short_period_ = timer.period < kShortPeriod;
  if (!short_period_) {
    idle_limit_.Release();
    return;
  }
  if (!real_time_ && !told_no_real_time_) {
    told_no_real_time_ = true;
    kCorvane.Say(notices_, kNoRealTimeNotice);
  }
  idle_limit_.Hold();
  timing_.Begin(timer.period);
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
  // Spinning at normal priority would only lose the processor to the load; spinning without a
  // sleep at real-time priority would get the thread throttled. So: spin only after a sleep, and
  // only under real-time priority.
  WaitUntil(clock_.Deadline(due), short_period_ && real_time_ ? kSpinNs : 0);
  std::lock_guard lock(mutex_);
  return !Interrupted(reloads);
}

void TickThread::Tick(MachineTime due) {
  const MachineTime ran = clock_.Now();
  written_.reset();
  core_.RaiseTimerIrq();
  timing_.Tick(due, ran, written_);
}

void TickThread::Write(uint16_t port, uint8_t value, MachineTime) {
  // Called under the core's lock; the handler's own write to the data lines is the one wanted.
  if (std::this_thread::get_id() == id_ && !Pc::IsSystemPort(port)) written_ = value;
}

}  // namespace corvane
