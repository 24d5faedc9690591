// SPDX-License-Identifier: MIT
#include "deck/press_grouper.h"

namespace corvane::deck {

void PressGrouper::OnFrame(const ReceivedFrame& frame) {
  if (Continues(frame)) {
    ++pending_.frames;
    pending_.end = frame.end;
    return;
  }
  Finish();
  pending_ = {frame.key, 1, frame.start, frame.end};
}

void PressGrouper::OnRejected(MachineTime at, const std::string& reason) {
  log_.Warn(at, reason);
}

void PressGrouper::Finish() {
  if (pending_.frames == 0) return;
  sink_.OnPress(pending_);
  pending_ = {};
}

void PressGrouper::Settle(MachineTime now) {
  if (pending_.frames > 0 && now - pending_.end > gap_) Finish();
}

bool PressGrouper::Continues(const ReceivedFrame& frame) const {
  return pending_.frames > 0 && frame.key == pending_.key && frame.start - pending_.end <= gap_;
}

}  // namespace corvane::deck
