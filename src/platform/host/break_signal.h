// SPDX-License-Identifier: MIT
#pragma once

#include <signal.h>

#include <atomic>

namespace corvane {

/// While alive, SIGINT (Ctrl-C) no longer ends the process: it is noted, for the program to stop
/// in its own way and put back what it took. The disposition found is put back at the end. The
/// signal handler can reach only one owner, the one made last; an older one takes over again
/// when the newer one ends.
class BreakSignal {
 public:
  BreakSignal();
  ~BreakSignal();
  BreakSignal(const BreakSignal&) = delete;
  BreakSignal& operator=(const BreakSignal&) = delete;

  /// True once for the Ctrl-C noted since the last call (several in between count as one).
  bool Take() { return noted_.exchange(false); }
  /// True when a Ctrl-C is noted and not yet taken.
  bool pending() const { return noted_.load(); }
  /// True when the owner of SIGINT now has a Ctrl-C noted and not yet taken: for a wait deep
  /// in a device's exchange, which no owner is handed to, to end early.
  static bool PendingNow();

 private:
  std::atomic<bool> noted_{false};
  std::atomic<bool>* outer_ = nullptr;
  struct sigaction previous_ {};
};

}  // namespace corvane
