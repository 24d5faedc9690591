// SPDX-License-Identifier: MIT
#include "platform/host/core_dump_guard.h"

#include <sys/prctl.h>

#include <mutex>

namespace corvane {

namespace {

std::mutex guards_mutex;
int guards = 0;
int dumpable_before = 0;

}  // namespace

KeptOutOfCoreDumps::KeptOutOfCoreDumps() {
  std::lock_guard lock(guards_mutex);
  if (guards++ > 0) return;
  dumpable_before = prctl(PR_GET_DUMPABLE);
  prctl(PR_SET_DUMPABLE, 0);
}

KeptOutOfCoreDumps::~KeptOutOfCoreDumps() {
  std::lock_guard lock(guards_mutex);
  if (--guards > 0) return;
  if (dumpable_before == 1) prctl(PR_SET_DUMPABLE, 1);
}

}  // namespace corvane
