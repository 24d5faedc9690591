// SPDX-License-Identifier: MIT
#include "deck/virtual_deck.h"

#include "deck/sirc_timing.h"

namespace corvane::deck {

void VirtualDeck::Write(uint16_t, uint8_t value, MachineTime when) {
  if ((value != 0) != (level_ != 0)) last_activity_ = when;
  level_ = value;
  receiver_.Level(value != 0, when);
}

void VirtualDeck::Play(const DeckProfile& profile) {
  profile_ = profile;
  grouper_.SetGap(profile_.press_gap_units);
  receiver_.SetAddress(static_cast<unsigned>(profile_.address));
  model_.SetProfile(profile_);
}

void VirtualDeck::Settle(MachineTime now) {
  receiver_.Level(level_ != 0, now);
  grouper_.Settle(now);
}

void VirtualDeck::Finish(MachineTime when) {
  receiver_.Finish(when);
  grouper_.Finish();
  model_.Finish(when);
}

bool VirtualDeck::Takes(const KeyPress& press) {
  if (press.frames < profile_.frames_per_press) {
    log_.Warn(press.start, KeyName(press.key) + " not taken: " + std::to_string(press.frames) +
                               " frame(s) in a row, the deck needs " +
                               std::to_string(profile_.frames_per_press));
    return false;
  }
  const MachineTime pause = profile_.press_pause_ms * kUnitsPerMillisecond;
  if (pause > 0 && last_press_end_ && press.start - *last_press_end_ < pause) {
    log_.Warn(press.start,
              KeyName(press.key) + " not taken: " +
                  std::to_string((press.start - *last_press_end_) / kUnitsPerMillisecond) +
                  " ms after the press before, the deck needs " +
                  std::to_string(profile_.press_pause_ms));
    return false;
  }
  last_press_end_ = press.end + kRepeatGapUnits * kSircUnit;
  return true;
}

void VirtualDeck::OnPress(const KeyPress& press) {
  if (!Takes(press)) return;
  ++press_count_;
  if (listener_) {
    listener_->OnPress(press);
  } else {
    presses_.push_back(press);
  }
  model_.OnPress(press);
}

}  // namespace corvane::deck
