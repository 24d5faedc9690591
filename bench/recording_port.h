// SPDX-License-Identifier: MIT
#pragma once

#include <time.h>

#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/host/timespec.h"
#include "platform/pc/pc_core.h"

namespace corvane::bench {

/// One write to the data lines, stamped on CLOCK_MONOTONIC as it happened.
struct StampedWrite {
  int64_t ns;
  uint8_t value;
};

inline int64_t MonotonicNs() {
  return ReadClockNs(CLOCK_MONOTONIC);
}

/// A parallel port that keeps every write to its data register with the moment it came. Room
/// for `expected` writes is taken at once, so that recording allocates nothing while codes play.
class RecordingPort final : public PortDevice {
 public:
  RecordingPort(uint16_t address, size_t expected) : address_(address) {
    writes_.reserve(expected);
  }

  void Write(uint16_t port, uint8_t value, MachineTime) override { Record(port, value); }
  void Record(uint16_t port, uint8_t value) {
    if (port != address_) return;
    const int64_t ns = MonotonicNs();
    std::lock_guard lock(mutex_);
    writes_.push_back({ns, value});
  }
  /// Read once the recording is over.
  const std::vector<StampedWrite>& writes() const { return writes_; }

 private:
  uint16_t address_;
  std::mutex mutex_;
  std::vector<StampedWrite> writes_;
};

}  // namespace corvane::bench
