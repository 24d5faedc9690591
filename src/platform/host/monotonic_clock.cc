#include "platform/host/monotonic_clock.h"

#include <cerrno>

namespace corvane {

namespace {

constexpr int64_t kNanosecondsPerSecond = 1'000'000'000;

timespec ToTimespec(int64_t ns) {
  return {static_cast<time_t>(ns / kNanosecondsPerSecond),
          static_cast<long>(ns % kNanosecondsPerSecond)};
}

}  // namespace

MonotonicClock::MonotonicClock() : start_ns_(ReadNanoseconds()) {}

int64_t MonotonicClock::ReadNanoseconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * kNanosecondsPerSecond + ts.tv_nsec;
}

MachineTime MonotonicClock::Now() const {
  return FromNanoseconds(ReadNanoseconds() - start_ns_);
}

timespec MonotonicClock::Deadline(MachineTime t) const {
  int64_t ns = ToNanoseconds(t);
  if (FromNanoseconds(ns) < t) ++ns;
  return ToTimespec(start_ns_ + ns);
}

void MonotonicClock::SleepUntil(const timespec& deadline) {
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
  }
}

timespec MonotonicClock::AfterMilliseconds(int64_t ms) {
  return ToTimespec(ReadNanoseconds() + ms * 1'000'000);
}

}  // namespace corvane
