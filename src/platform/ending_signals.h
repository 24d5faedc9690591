// SPDX-License-Identifier: MIT
#pragma once

#include <csignal>
#include <vector>

namespace corvane {

/// The signals a user or the machine sends to end a program: every signal whose default action
/// ends the process, but SIGKILL and SIGSTOP, which cannot be caught, and the faults of the
/// program itself (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT), after which
/// returning from a handler would only repeat the fault. Header-only, so a program that takes
/// no platform library (corvane-titles) can use it.
inline std::vector<int> EndingSignals() {
  std::vector<int> list = {SIGHUP,    SIGINT,  SIGQUIT, SIGTERM, SIGPIPE,
                           SIGALRM,   SIGUSR1, SIGUSR2, SIGXCPU, SIGXFSZ,
                           SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSTKFLT};
  for (int n = SIGRTMIN; n <= SIGRTMAX; ++n) list.push_back(n);
  return list;
}

}  // namespace corvane
