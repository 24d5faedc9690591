#pragma once

#include <string>
#include <vector>

#include "platform/pc/machine_time.h"

namespace corvane::deck {

/// What a real deck would have done differently, noted with the time it happened.
struct DeckWarning {
  MachineTime time;
  std::string text;

  friend bool operator==(const DeckWarning&, const DeckWarning&) = default;
};

/// The warnings of one deck, in the order they arose.
class DeckLog {
 public:
  void Warn(MachineTime time, std::string text) { warnings_.push_back({time, std::move(text)}); }
  const std::vector<DeckWarning>& warnings() const { return warnings_; }
  /// Each warning as "<milliseconds with three decimals> ms: <text>".
  std::vector<std::string> texts() const;

 private:
  std::vector<DeckWarning> warnings_;
};

}  // namespace corvane::deck
