// SPDX-License-Identifier: MIT
#include "deck/virtual_deck.h"

namespace corvane::deck {

void VirtualDeck::Write(uint16_t, uint8_t value, MachineTime when) {
  if ((value != 0) != (level_ != 0)) last_activity_ = when;
  level_ = value;
  receiver_.Level(value != 0, when);
}

void VirtualDeck::Finish(MachineTime when) {
  receiver_.Finish(when);
  grouper_.Finish();
  model_.Finish(when);
}

void VirtualDeck::OnPress(const KeyPress& press) {
  ++press_count_;
  if (listener_) {
    listener_->OnPress(press);
  } else {
    presses_.push_back(press);
  }
  model_.OnPress(press);
}

}  // namespace corvane::deck
