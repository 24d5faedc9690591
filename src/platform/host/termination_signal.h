// SPDX-License-Identifier: MIT
#pragma once

#include <signal.h>
#include <time.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/host/break_signal.h"

namespace corvane {

/// While alive, no signal whose default action ends the process ends it at once (SIGKILL aside,
/// and the faults of the program itself, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS and
/// SIGABRT, after which it cannot go on): the first one is noted, for the program to stop at its
/// next safe point and put back what it took; a sleep through SleepUntil ends early. Ctrl-C
/// (SIGINT) has its own owner, BreakSignal. SIGPIPE is one of them: a console that is a closed
/// pipe raises it at the write, which then fails, and a SIGPIPE sent with kill ends the run the
/// same way, never killing the process with the terminal left raw. The dispositions found are
/// put back at the end. Like BreakSignal, the handler reaches only the owner made last.
class TerminationSignal {
 public:
  TerminationSignal();
  ~TerminationSignal();
  TerminationSignal(const TerminationSignal&) = delete;
  TerminationSignal& operator=(const TerminationSignal&) = delete;

  /// The signals it notes: SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGUSR1, SIGUSR2, SIGALRM,
  /// SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO, SIGPWR, SIGSTKFLT and the real-time signals.
  static const std::vector<int>& Signals();

  /// The number of the first signal noted since the last call, or 0.
  int Take() { return noted_.exchange(0); }
  bool pending() const { return noted_.load() != 0; }
  /// True when the owner of the signals now has one noted and not yet taken: for a wait deep
  /// in a device's exchange, which no owner is handed to, to end early.
  static bool PendingNow();
  /// Notes `signal_number` as if it had arrived (the program's own reasons to end, such as a
  /// console that can no longer be written). A signal noted before is kept.
  void Note(int signal_number);

  /// Sleeps until `deadline_ns` on CLOCK_MONOTONIC (MonotonicClock::ReadNanoseconds), or until
  /// a termination is noted or `also` holds, even when its signal arrives just before the sleep
  /// begins. `also` may look only at what a signal of the SignalsBlocked set changes.
  void SleepUntil(int64_t deadline_ns, const std::function<bool()>& also = {}) const;

 private:
  std::atomic<int> noted_{0};
  std::atomic<int>* outer_ = nullptr;
  std::vector<struct sigaction> previous_;
};

/// True when a signal that ends the program (a Ctrl-C or a termination) is noted and not yet
/// taken by the program, which is then to stop at its next safe point.
inline bool EndingSignalPending() {
  return BreakSignal::PendingNow() || TerminationSignal::PendingNow();
}

/// While alive, the calling thread blocks the signals the program handles (the termination
/// signals, Ctrl-C, and the job-control signals SIGTSTP and SIGCONT), and every thread it starts
/// keeps them blocked, so they always reach the program's thread and cut its waits short.
class SignalsBlocked {
 public:
  SignalsBlocked();
  ~SignalsBlocked();
  SignalsBlocked(const SignalsBlocked&) = delete;
  SignalsBlocked& operator=(const SignalsBlocked&) = delete;

  /// The thread's signal mask before, which lets those signals through (for ppoll).
  const sigset_t& previous() const { return previous_; }

 private:
  sigset_t previous_{};
};

}  // namespace corvane
