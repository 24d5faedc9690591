// SPDX-License-Identifier: MIT
#pragma once

#include <pthread.h>

#include "platform/pc/core_lock.h"

namespace corvane {

/// A mutex under priority inheritance: a thread that holds it runs at the priority of the
/// highest thread waiting for it. The tick thread runs at real-time priority and the program's
/// thread does not; without this, a program thread preempted while it holds the PC's lock would
/// keep the next tick waiting for as long as the scheduler leaves it off the processor.
/// The host's PcCore locks with it.
class InheritingMutex final : public CoreLock {
 public:
  InheritingMutex() {
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_setprotocol(&attributes, PTHREAD_PRIO_INHERIT);
    pthread_mutex_init(&mutex_, &attributes);
    pthread_mutexattr_destroy(&attributes);
  }
  ~InheritingMutex() override { pthread_mutex_destroy(&mutex_); }
  InheritingMutex(const InheritingMutex&) = delete;
  InheritingMutex& operator=(const InheritingMutex&) = delete;

  void lock() override { pthread_mutex_lock(&mutex_); }
  bool try_lock() override { return pthread_mutex_trylock(&mutex_) == 0; }
  void unlock() override { pthread_mutex_unlock(&mutex_); }

 private:
  pthread_mutex_t mutex_;
};

}  // namespace corvane
