// SPDX-License-Identifier: MIT
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace corvane::bench {

/// One busy thread on every core, at normal priority, from construction to destruction: the
/// load a user's machine may carry while a disc is titled.
class CpuLoad {
 public:
  explicit CpuLoad(bool on);
  ~CpuLoad();
  CpuLoad(const CpuLoad&) = delete;
  CpuLoad& operator=(const CpuLoad&) = delete;

  /// Processor time the process's other threads have used so far: each thread's own clock,
  /// the busy threads left out. (Taking the busy threads' time from the whole process's, read a
  /// moment apart, loses what they ran in between and could come out negative.)
  int64_t OthersCpuNs() const;

 private:
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  std::vector<pid_t> busy_;
  std::vector<std::thread> threads_;
};

}  // namespace corvane::bench
