// SPDX-License-Identifier: MIT
#include "platform/host/termination_signal.h"

#include <poll.h>
#include <pthread.h>

#include "platform/ending_signals.h"
#include "platform/host/monotonic_clock.h"
#include "platform/host/timespec.h"

namespace corvane {

namespace {

// A signal handler takes no context: this is how it finds the flag of the TerminationSignal that
// owns the signals now. Lock-free, so the handler may touch it.
std::atomic<std::atomic<int>*> owner{nullptr};
static_assert(std::atomic<std::atomic<int>*>::is_always_lock_free);
static_assert(std::atomic<int>::is_always_lock_free);

void NoteFirst(std::atomic<int>& noted, int signal_number) {
  int none = 0;
  noted.compare_exchange_strong(none, signal_number);
}

extern "C" void NoteTermination(int signal_number) {
  if (std::atomic<int>* flag = owner.load()) NoteFirst(*flag, signal_number);
}

/// Every ending signal but Ctrl-C's SIGINT, which BreakSignal takes.
std::vector<int> ListTerminationSignals() {
  std::vector<int> list;
  for (int signal_number : EndingSignals()) {
    if (signal_number != SIGINT) list.push_back(signal_number);
  }
  return list;
}

sigset_t HandledSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal_number : TerminationSignal::Signals()) sigaddset(&set, signal_number);
  for (int signal_number : {SIGINT, SIGTSTP, SIGCONT}) sigaddset(&set, signal_number);
  return set;
}

}  // namespace

const std::vector<int>& TerminationSignal::Signals() {
  static const std::vector<int> list = ListTerminationSignals();
  return list;
}

bool TerminationSignal::PendingNow() {
  const std::atomic<int>* flag = owner.load();
  return flag && flag->load() != 0;
}

TerminationSignal::TerminationSignal()
    : outer_(owner.exchange(&noted_)), previous_(Signals().size()) {
  struct sigaction action {};
  action.sa_handler = NoteTermination;
  action.sa_mask = HandledSet();
  action.sa_flags = 0;  // no SA_RESTART: a wait in progress returns to look
  for (size_t i = 0; i < Signals().size(); ++i) sigaction(Signals()[i], &action, &previous_[i]);
}

TerminationSignal::~TerminationSignal() {
  for (size_t i = 0; i < Signals().size(); ++i) sigaction(Signals()[i], &previous_[i], nullptr);
  owner.store(outer_);
}

void TerminationSignal::Note(int signal_number) {
  NoteFirst(noted_, signal_number);
}

void TerminationSignal::SleepUntil(int64_t deadline_ns, const std::function<bool()>& also) const {
  // Blocked while the flags are looked at, let through only inside ppoll: a signal in between is
  // held and ends the sleep as soon as it begins.
  SignalsBlocked blocked;
  while (!pending() && !(also && also())) {
    const int64_t left = deadline_ns - MonotonicClock::ReadNanoseconds();
    if (left <= 0) return;
    const timespec timeout = NsToTimespec(left);
    ppoll(nullptr, 0, &timeout, &blocked.previous());
  }
}

SignalsBlocked::SignalsBlocked() {
  const sigset_t set = HandledSet();
  pthread_sigmask(SIG_BLOCK, &set, &previous_);
}

SignalsBlocked::~SignalsBlocked() {
  pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

}  // namespace corvane
