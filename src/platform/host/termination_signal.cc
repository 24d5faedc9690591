#include "platform/host/termination_signal.h"

#include <poll.h>
#include <pthread.h>

#include <iterator>

#include "platform/host/monotonic_clock.h"
#include "platform/host/timespec.h"

namespace corvane {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGQUIT};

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

sigset_t TerminationSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal_number : kSignals) sigaddset(&set, signal_number);
  return set;
}

}  // namespace

TerminationSignal::TerminationSignal() : outer_(owner.exchange(&noted_)) {
  struct sigaction action {};
  action.sa_handler = NoteTermination;
  action.sa_mask = TerminationSet();
  action.sa_flags = 0;  // no SA_RESTART: a wait in progress returns to look
  for (size_t i = 0; i < std::size(kSignals); ++i) {
    sigaction(kSignals[i], &action, &previous_[i]);
  }
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &previous_pipe_);
}

TerminationSignal::~TerminationSignal() {
  sigaction(SIGPIPE, &previous_pipe_, nullptr);
  for (size_t i = 0; i < std::size(kSignals); ++i) {
    sigaction(kSignals[i], &previous_[i], nullptr);
  }
  owner.store(outer_);
}

void TerminationSignal::Note(int signal_number) {
  NoteFirst(noted_, signal_number);
}

void TerminationSignal::SleepUntil(const timespec& deadline) const {
  const int64_t end = TimespecToNs(deadline);
  // Blocked while the flag is looked at, let through only inside ppoll: a signal in between is
  // held and ends the sleep as soon as it begins.
  TerminationSignalsBlocked blocked;
  while (!pending()) {
    const int64_t left = end - MonotonicClock::ReadNanoseconds();
    if (left <= 0) return;
    const timespec timeout = NsToTimespec(left);
    ppoll(nullptr, 0, &timeout, &blocked.previous());
  }
}

TerminationSignalsBlocked::TerminationSignalsBlocked() {
  const sigset_t set = TerminationSet();
  pthread_sigmask(SIG_BLOCK, &set, &previous_);
}

TerminationSignalsBlocked::~TerminationSignalsBlocked() {
  pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

}  // namespace corvane
