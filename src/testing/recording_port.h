// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/pc/pc_core.h"

namespace corvane::test {

/// A port device that keeps every write it takes, in order. The host's tick thread may write
/// while the test reads: every call locks.
class RecordingPort final : public PortDevice {
 public:
  void Write(uint16_t port, uint8_t value, MachineTime) override {
    std::lock_guard lock(mutex_);
    writes_.emplace_back(port, value);
  }

  /// Every write as (port, value).
  std::vector<std::pair<uint16_t, uint8_t>> writes() const {
    std::lock_guard lock(mutex_);
    return writes_;
  }
  /// The values written to `port`, in order.
  std::vector<uint8_t> ValuesTo(uint16_t port) const {
    std::lock_guard lock(mutex_);
    std::vector<uint8_t> values;
    for (const auto& [to, value] : writes_) {
      if (to == port) values.push_back(value);
    }
    return values;
  }
  /// The last value written to any port, or -1 when none was.
  int last() const {
    std::lock_guard lock(mutex_);
    return writes_.empty() ? -1 : writes_.back().second;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::pair<uint16_t, uint8_t>> writes_;
};

}  // namespace corvane::test
