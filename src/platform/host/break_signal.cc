// SPDX-License-Identifier: MIT
#include "platform/host/break_signal.h"

namespace corvane {

namespace {

// A signal handler takes no context: this is how it finds the flag of the BreakSignal that owns
// SIGINT now. Lock-free, so the handler may touch it.
std::atomic<std::atomic<bool>*> owner{nullptr};
static_assert(std::atomic<std::atomic<bool>*>::is_always_lock_free);
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void NoteBreak(int) {
  if (std::atomic<bool>* flag = owner.load()) flag->store(true);
}

}  // namespace

bool BreakSignal::PendingNow() {
  const std::atomic<bool>* flag = owner.load();
  return flag && flag->load();
}

BreakSignal::BreakSignal() : outer_(owner.exchange(&noted_)) {
  struct sigaction action {};
  action.sa_handler = NoteBreak;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocking read of the keyboard returns to look
  sigaction(SIGINT, &action, &previous_);
}

BreakSignal::~BreakSignal() {
  sigaction(SIGINT, &previous_, nullptr);
  owner.store(outer_);
}

}  // namespace corvane
