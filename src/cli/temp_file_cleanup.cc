// SPDX-License-Identifier: MIT
#include "cli/temp_file_cleanup.h"

#include <limits.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstring>

#include "platform/ending_signals.h"

namespace corvane {
namespace {

constexpr int kSlots = 8;

/// Written only outside the handler; a slot's path is complete before `used` is set, and the
/// handler reads a path only while `used` is set.
char paths[kSlots][PATH_MAX];
volatile std::sig_atomic_t used[kSlots];

void RemoveAndDie(int signal_number) {
  for (int k = 0; k < kSlots; ++k) {
    if (used[k]) unlink(paths[k]);
  }
  // The handler was installed to run once (SA_RESETHAND): the signal is now default again, and
  // raised while blocked it ends the process as soon as the handler returns.
  raise(signal_number);
}

void Install(int signal_number) {
  struct sigaction current {};
  if (sigaction(signal_number, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) return;
  struct sigaction action {};
  action.sa_handler = RemoveAndDie;
  sigfillset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND;
  sigaction(signal_number, &action, nullptr);
}

}  // namespace

int NoteTempFile(const std::string& path) {
  if (path.size() >= PATH_MAX) return -1;
  for (int k = 0; k < kSlots; ++k) {
    if (used[k]) continue;
    std::memcpy(paths[k], path.c_str(), path.size() + 1);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    used[k] = 1;
    return k;
  }
  return -1;
}

void ForgetTempFile(int slot) {
  if (slot >= 0 && slot < kSlots) used[slot] = 0;
}

void RemoveTempFilesOnSignals() {
  // An abort ends the program with its files behind it as surely as a signal sent to it does,
  // and SIGTRAP and SIGSYS are as easily sent by a user (kill -TRAP) as raised by a fault. The
  // faults of memory (SIGSEGV, SIGBUS, SIGFPE, SIGILL) are left alone: after one, the list of
  // paths itself may be what went wrong.
  for (int signal_number : {SIGABRT, SIGTRAP, SIGSYS}) Install(signal_number);
  for (int signal_number : EndingSignals()) Install(signal_number);
}

}  // namespace corvane
