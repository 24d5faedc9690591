#include "cpu_load.h"

#include <pthread.h>
#include <time.h>

namespace corvane::bench {

namespace {

int64_t ClockNs(clockid_t clock) {
  timespec ts{};
  clock_gettime(clock, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

}  // namespace

CpuLoad::CpuLoad(bool on) {
  if (!on) return;
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  for (unsigned i = 0; i < cores; ++i) {
    threads_.emplace_back([this] {
      while (!stop_.load(std::memory_order_relaxed)) {
      }
    });
  }
}

CpuLoad::~CpuLoad() {
  stop_ = true;
  for (std::thread& t : threads_) t.join();
}

int64_t CpuLoad::cpu_ns() const {
  int64_t total = 0;
  for (const std::thread& t : threads_) {
    clockid_t clock;
    if (pthread_getcpuclockid(const_cast<std::thread&>(t).native_handle(), &clock) == 0) {
      total += ClockNs(clock);
    }
  }
  return total;
}

int64_t ProcessCpuNs() {
  return ClockNs(CLOCK_PROCESS_CPUTIME_ID);
}

}  // namespace corvane::bench
