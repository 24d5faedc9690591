// SPDX-License-Identifier: MIT
#include "deck/sirc_receiver.h"

#include <cstdio>
#include <limits>

#include "deck/sirc_timing.h"

namespace corvane::deck {
namespace {

constexpr size_t kCommandFrameBits = 12;
constexpr size_t kKeyboardFrameBits = 20;
/// The fixed tail behind the character bits of a keyboard code, in the order received.
constexpr std::string_view kKeyboardTail = "101110000110";

/// The value of `bits`, least significant bit first.
unsigned ValueOf(std::string_view bits) {
  unsigned value = 0;
  for (size_t k = bits.size(); k-- > 0;) value = value * 2 + (bits[k] == '1');
  return value;
}

std::string Units(MachineTime length) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f units", static_cast<double>(length) / kSircUnit);
  return text;
}

}  // namespace

void SircReceiver::Level(bool mark, MachineTime t) {
  CloseOnLongSpace(t);
  if (mark == mark_) return;
  const MachineTime length = t - since_;
  mark_ = mark;
  since_ = t;
  Edge(length, t);
}

void SircReceiver::Finish(MachineTime t) {
  if (!mark_) return CloseOnLongSpace(std::numeric_limits<MachineTime>::max());
  if (state_ == State::kStartMark || state_ == State::kBitMark) {
    Damage(t, "the line stays at mark");
  }
}

void SircReceiver::CloseOnLongSpace(MachineTime t) {
  if (mark_ || t - since_ <= kFrameEndUnits * kSircUnit) return;
  if (state_ == State::kSpace) EndFrame(since_);
  if (state_ == State::kSkipping) state_ = State::kIdle;
}

// `length` is how long the line held the level it just left.
void SircReceiver::Edge(MachineTime length, MachineTime t) {
  switch (state_) {
    case State::kIdle:
      start_ = t;
      bits_.clear();
      state_ = State::kStartMark;
      break;
    case State::kStartMark:
      if (!WithinTolerance(length, kStartMarkUnits))
        return Damage(t, "start mark of " + Units(length));
      state_ = State::kSpace;
      break;
    case State::kSpace:
      if (!WithinTolerance(length, kBitSpaceUnits))
        return Damage(t, "bit space of " + Units(length));
      state_ = State::kBitMark;
      break;
    case State::kBitMark:
      AddBit(length, t);
      break;
    case State::kSkipping:
      break;
  }
}

void SircReceiver::AddBit(MachineTime length, MachineTime t) {
  if (WithinTolerance(length, kZeroMarkUnits)) {
    bits_ += '0';
  } else if (WithinTolerance(length, kOneMarkUnits)) {
    bits_ += '1';
  } else {
    return Damage(t, "bit mark of " + Units(length));
  }
  if (bits_.size() > kKeyboardFrameBits) return Damage(t, "more than 20 bits");
  last_mark_end_ = t;
  state_ = State::kSpace;
}

void SircReceiver::EndFrame(MachineTime t) {
  state_ = State::kIdle;
  const std::string_view bits = bits_;
  if (bits.size() == kCommandFrameBits) {
    const unsigned address = ValueOf(bits.substr(7));
    if (address != address_) return Foreign(t, "frame for address " + std::to_string(address));
    sink_.OnFrame({DeckKey::Command(static_cast<uint8_t>(ValueOf(bits.substr(0, 7)))), start_,
                   last_mark_end_});
  } else if (bits.size() == kKeyboardFrameBits) {
    if (bits.substr(8) != kKeyboardTail)
      return Foreign(t, "keyboard frame with tail " + bits_.substr(8));
    sink_.OnFrame({DeckKey::Keyboard(static_cast<uint8_t>(ValueOf(bits.substr(0, 8)))), start_,
                   last_mark_end_});
  } else {
    Damage(t, "frame of " + std::to_string(bits.size()) + " bits");
  }
}

void SircReceiver::Damage(MachineTime t, const std::string& reason) {
  ++damaged_;
  state_ = State::kSkipping;
  sink_.OnRejected(t, "damaged frame: " + reason);
}

void SircReceiver::Foreign(MachineTime t, const std::string& reason) {
  ++foreign_;
  sink_.OnRejected(t, "ignored " + reason);
}

}  // namespace corvane::deck
