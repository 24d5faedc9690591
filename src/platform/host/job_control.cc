// SPDX-License-Identifier: MIT
#include "platform/host/job_control.h"

#include <pthread.h>

namespace corvane {

namespace {

// A signal handler takes no context: this is how it finds the flags of the JobControl that owns
// the signals now. Lock-free, so the handlers may touch them.
std::atomic<std::atomic<bool>*> stop_owner{nullptr};
std::atomic<std::atomic<bool>*> continue_owner{nullptr};
std::atomic<uint64_t> continues{0};
static_assert(std::atomic<std::atomic<bool>*>::is_always_lock_free);
static_assert(std::atomic<uint64_t>::is_always_lock_free);

extern "C" void NoteStop(int) {
  if (std::atomic<bool>* flag = stop_owner.load()) flag->store(true);
}

extern "C" void NoteContinue(int) {
  continues.fetch_add(1);
  if (std::atomic<bool>* flag = continue_owner.load()) flag->store(true);
}

void Install(int signal_number, void (*handler)(int), struct sigaction* previous) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a wait in progress returns to look
  sigaction(signal_number, &action, previous);
}

}  // namespace

JobControl::JobControl()
    : outer_stop_(stop_owner.exchange(&stop_asked_)),
      outer_continued_(continue_owner.exchange(&continued_)) {
  Install(SIGTSTP, NoteStop, &previous_stop_);
  Install(SIGCONT, NoteContinue, &previous_continue_);
}

JobControl::~JobControl() {
  sigaction(SIGCONT, &previous_continue_, nullptr);
  sigaction(SIGTSTP, &previous_stop_, nullptr);
  continue_owner.store(outer_continued_);
  stop_owner.store(outer_stop_);
}

void JobControl::StopProcess() {
  struct sigaction handled {};
  struct sigaction by_default {};
  by_default.sa_handler = SIG_DFL;
  sigemptyset(&by_default.sa_mask);
  sigaction(SIGTSTP, &by_default, &handled);
  stop_asked_.store(false);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigset_t previous;
  pthread_sigmask(SIG_UNBLOCK, &stop, &previous);
  raise(SIGTSTP);  // the whole process stops here, and goes on from here at SIGCONT
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  sigaction(SIGTSTP, &handled, nullptr);
}

uint64_t JobControl::Continues() {
  return continues.load();
}

}  // namespace corvane
