// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/machine_time.h"

namespace corvane::deck {

/// What a real deck would have done differently, noted with the time it happened.
struct DeckWarning {
  MachineTime time;
  std::string text;

  friend bool operator==(const DeckWarning&, const DeckWarning&) = default;
};

/// The warnings of one deck, in the order they arose. The first kKept are kept and the rest only
/// counted, so that a run of any length holds a bounded log.
class DeckLog {
 public:
  static constexpr size_t kKept = 100;

  void Warn(MachineTime time, std::string text) {
    if (warnings_.size() < kKept) {
      warnings_.push_back({time, std::move(text)});
    } else {
      ++dropped_;
    }
  }
  const std::vector<DeckWarning>& warnings() const { return warnings_; }
  /// The warnings beyond the first kKept.
  int64_t dropped() const { return dropped_; }
  /// Each warning as "<milliseconds with three decimals> ms: <text>".
  std::vector<std::string> texts() const;

 private:
  std::vector<DeckWarning> warnings_;
  int64_t dropped_ = 0;
};

}  // namespace corvane::deck
