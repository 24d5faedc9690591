// SPDX-License-Identifier: MIT
#include "cpu_load.h"

#include <dirent.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "platform/host/timespec.h"

namespace corvane::bench {

CpuLoad::CpuLoad(bool on) {
  if (!on) return;
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  for (unsigned i = 0; i < cores; ++i) {
    threads_.emplace_back([this] {
      {
        std::lock_guard lock(mutex_);
        busy_.push_back(gettid());
      }
      while (!stop_.load(std::memory_order_relaxed)) {
      }
    });
  }
}

CpuLoad::~CpuLoad() {
  stop_ = true;
  for (std::thread& t : threads_) t.join();
}

namespace {

/// The processor-time clock of thread `tid` of this process, as the kernel numbers it.
clockid_t ThreadCpuClock(pid_t tid) {
  constexpr clockid_t kPerThread = 4;  // CPUCLOCK_PERTHREAD_MASK
  constexpr clockid_t kSched = 2;      // CPUCLOCK_SCHED
  return static_cast<clockid_t>((~static_cast<clockid_t>(tid) << 3) | kPerThread | kSched);
}

}  // namespace

int64_t CpuLoad::OthersCpuNs() const {
  std::vector<pid_t> busy;
  {
    std::lock_guard lock(mutex_);
    busy = busy_;
  }
  int64_t total = 0;
  DIR* tasks = opendir("/proc/self/task");
  if (!tasks) return 0;
  while (const dirent* entry = readdir(tasks)) {
    const pid_t tid = static_cast<pid_t>(std::atoi(entry->d_name));
    if (tid <= 0 || std::find(busy.begin(), busy.end(), tid) != busy.end()) continue;
    timespec ts{};
    if (clock_gettime(ThreadCpuClock(tid), &ts) == 0) total += TimespecToNs(ts);
  }
  closedir(tasks);
  return total;
}

}  // namespace corvane::bench
