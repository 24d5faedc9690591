// SPDX-License-Identifier: MIT
#include "platform/host/code_wait.h"

#include <algorithm>

#include "platform/host/monotonic_clock.h"
#include "platform/host/timespec.h"

namespace corvane {

void WaitOutCode(int64_t start_ns, int64_t length_us, uint32_t space_after_us) {
  const int64_t end_ns = std::max(start_ns + length_us * 1000, MonotonicClock::ReadNanoseconds());
  MonotonicClock::SleepUntil(NsToTimespec(end_ns + int64_t{space_after_us} * 1000));
}

}  // namespace corvane
