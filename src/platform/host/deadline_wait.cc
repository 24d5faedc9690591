#include "platform/host/deadline_wait.h"

#include "platform/host/monotonic_clock.h"

namespace corvane {

namespace {

constexpr int64_t kNanosecondsPerSecond = 1'000'000'000;

int64_t ToNs(const timespec& t) {
  return static_cast<int64_t>(t.tv_sec) * kNanosecondsPerSecond + t.tv_nsec;
}

timespec ToTimespec(int64_t ns) {
  return {static_cast<time_t>(ns / kNanosecondsPerSecond),
          static_cast<long>(ns % kNanosecondsPerSecond)};
}

}  // namespace

void WaitUntil(const timespec& deadline, int64_t spin_ns) {
  const int64_t deadline_ns = ToNs(deadline);
  if (spin_ns <= 0) {
    MonotonicClock::SleepUntil(deadline);
    return;
  }
  if (MonotonicClock::ReadNanoseconds() + spin_ns < deadline_ns) {
    MonotonicClock::SleepUntil(ToTimespec(deadline_ns - spin_ns));
  }
  while (MonotonicClock::ReadNanoseconds() < deadline_ns) {
  }
}

}  // namespace corvane
