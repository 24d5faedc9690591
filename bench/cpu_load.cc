#include "cpu_load.h"

#include <pthread.h>
#include <time.h>

#include "platform/host/timespec.h"

namespace corvane::bench {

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
      total += ReadClockNs(clock);
    }
  }
  return total;
}

int64_t ProcessCpuNs() {
  return ReadClockNs(CLOCK_PROCESS_CPUTIME_ID);
}

}  // namespace corvane::bench
