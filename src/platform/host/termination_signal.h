#pragma once

#include <signal.h>
#include <time.h>

#include <atomic>

namespace corvane {

/// While alive, SIGTERM, SIGHUP and SIGQUIT no longer end the process at once: the first one is
/// noted, for the program to stop at its next safe point and put back what it took; a sleep
/// through SleepUntil ends early. SIGPIPE is ignored, so a console that is a closed pipe shows as
/// a failed write instead of killing the process with the terminal left raw. The dispositions
/// found are put back at the end. Like BreakSignal, the handler reaches only the owner made last.
class TerminationSignal {
 public:
  TerminationSignal();
  ~TerminationSignal();
  TerminationSignal(const TerminationSignal&) = delete;
  TerminationSignal& operator=(const TerminationSignal&) = delete;

  /// The number of the first signal noted since the last call, or 0.
  int Take() { return noted_.exchange(0); }
  bool pending() const { return noted_.load() != 0; }
  /// Notes `signal_number` as if it had arrived (the program's own reasons to end, such as a
  /// console that can no longer be written). A signal noted before is kept.
  void Note(int signal_number);

  /// Sleeps until the absolute CLOCK_MONOTONIC instant `deadline`, or until a termination is
  /// noted, even one that arrives just before the sleep begins.
  void SleepUntil(const timespec& deadline) const;

 private:
  std::atomic<int> noted_{0};
  std::atomic<int>* outer_ = nullptr;
  struct sigaction previous_[3]{};
  struct sigaction previous_pipe_ {};
};

/// While alive, the calling thread blocks the termination signals, and every thread it starts
/// keeps them blocked, so they always reach the program's thread and cut its waits short.
class TerminationSignalsBlocked {
 public:
  TerminationSignalsBlocked();
  ~TerminationSignalsBlocked();
  TerminationSignalsBlocked(const TerminationSignalsBlocked&) = delete;
  TerminationSignalsBlocked& operator=(const TerminationSignalsBlocked&) = delete;

  /// The thread's signal mask before, which lets the termination signals through.
  const sigset_t& previous() const { return previous_; }

 private:
  sigset_t previous_{};
};

}  // namespace corvane
