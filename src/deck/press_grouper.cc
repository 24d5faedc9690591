// SPDX-License-Identifier: MIT
#include "deck/press_grouper.h"

#include "deck/sirc_timing.h"

namespace corvane::deck {
namespace {

constexpr int kFramesPerPress = 3;

}  // namespace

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
  if (pending_.frames < kFramesPerPress) {
    log_.Warn(pending_.start, "press of " + KeyName(pending_.key) + " with only " +
                                  std::to_string(pending_.frames) + " frame(s)");
  }
  sink_.OnPress(pending_);
  pending_ = {};
}

bool PressGrouper::Continues(const ReceivedFrame& frame) const {
  return pending_.frames > 0 && frame.key == pending_.key &&
         WithinTolerance(frame.start - pending_.end, kRepeatGapUnits);
}

}  // namespace corvane::deck
