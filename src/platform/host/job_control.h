// SPDX-License-Identifier: MIT
#pragma once

#include <signal.h>

#include <atomic>
#include <cstdint>

namespace corvane {

/// Ctrl-Z and fg. While alive, SIGTSTP no longer stops the process where it is: it is noted, for
/// the program to stop at its next safe point, where no code plays, after it has put back the
/// terminal (StopProcess). SIGCONT, from fg or bg or after any stop (a SIGSTOP from elsewhere
/// too), is counted, so the program takes the terminal again and the player's watchdog counts no
/// time spent stopped. The dispositions found are put back at the end. Like BreakSignal, the
/// handler reaches only the owner made last.
class JobControl {
 public:
  JobControl();
  ~JobControl();
  JobControl(const JobControl&) = delete;
  JobControl& operator=(const JobControl&) = delete;

  /// True when a Ctrl-Z (SIGTSTP) waits to be taken.
  bool stop_asked() const { return stop_asked_.load(); }
  /// True once after every SIGCONT since the last call.
  bool TakeContinued() { return continued_.exchange(false); }
  /// Stops the process as Ctrl-Z does when not handled, and returns once it is continued; the
  /// Ctrl-Z is then taken.
  void StopProcess();

  /// How many SIGCONT the process got while any JobControl was alive; never goes down.
  static uint64_t Continues();

 private:
  std::atomic<bool> stop_asked_{false};
  std::atomic<bool> continued_{false};
  std::atomic<bool>* outer_stop_ = nullptr;
  std::atomic<bool>* outer_continued_ = nullptr;
  struct sigaction previous_stop_ {};
  struct sigaction previous_continue_ {};
};

}  // namespace corvane
