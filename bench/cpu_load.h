#pragma once

#include <atomic>
#include <cstdint>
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

  /// Processor time the busy threads have used so far, to take out of the process's own.
  int64_t cpu_ns() const;

 private:
  std::atomic<bool> stop_{false};
  std::vector<std::thread> threads_;
};

/// Processor time of the whole process.
int64_t ProcessCpuNs();

}  // namespace corvane::bench
