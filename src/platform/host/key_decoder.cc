// SPDX-License-Identifier: MIT
#include "platform/host/key_decoder.h"

#include <algorithm>

namespace corvane {

namespace {

constexpr uint8_t kUp = 0x48, kDown = 0x50, kLeft = 0x4B, kRight = 0x4D;
constexpr uint8_t kHome = 0x47, kEnd = 0x4F, kPageUp = 0x49, kPageDown = 0x51;
constexpr uint8_t kInsert = 0x52, kDelete = 0x53;
constexpr uint8_t kF1 = 0x3B, kF6 = 0x40, kF11 = 0x85, kF12 = 0x86;

/// The key of a sequence's final letter, the same in the CSI and SS3 forms.
uint8_t LetterKey(uint8_t letter) {
  switch (letter) {
    case 'A':
      return kUp;
    case 'B':
      return kDown;
    case 'C':
      return kRight;
    case 'D':
      return kLeft;
    case 'H':
      return kHome;
    case 'F':
      return kEnd;
    case 'P':
      return kF1;
    case 'Q':
      return kF1 + 1;
    case 'R':
      return kF1 + 2;
    case 'S':
      return kF1 + 3;
    default:
      return KeyDecoder::kUnknownScanCode;
  }
}

/// The key of "Esc [ n ~" by its first parameter n.
uint8_t TildeKey(int n) {
  switch (n) {
    case 1:
    case 7:
      return kHome;
    case 2:
      return kInsert;
    case 3:
      return kDelete;
    case 4:
    case 8:
      return kEnd;
    case 5:
      return kPageUp;
    case 6:
      return kPageDown;
    case 23:
      return kF11;
    case 24:
      return kF12;
    default:
      break;
  }
  if (n >= 11 && n <= 15) return static_cast<uint8_t>(kF1 + (n - 11));
  if (n >= 17 && n <= 21) return static_cast<uint8_t>(kF6 + (n - 17));
  return KeyDecoder::kUnknownScanCode;
}

bool IsFinal(uint8_t b) {
  return b >= 0x40 && b <= 0x7E;
}
bool IsParameterOrIntermediate(uint8_t b) {
  return b >= 0x20 && b <= 0x3F;
}

}  // namespace

void KeyDecoder::Feed(uint8_t byte, Instant at) {
  // A byte that comes after the Esc's time is up no longer belongs to it.
  if (!pending_.empty() && at >= pending_.front().at + kEscWindow) Decode(at);
  if (pending_.empty() && byte != kEsc) {
    keys_.push_back(byte);
    return;
  }
  pending_.push_back({byte, at});
}

bool KeyDecoder::KeyWaiting(Instant now) {
  Decode(now);
  return !keys_.empty();
}

uint8_t KeyDecoder::Take() {
  const uint8_t key = keys_.front();
  keys_.pop_front();
  return key;
}

std::optional<KeyDecoder::Instant> KeyDecoder::DecidesAt() const {
  if (pending_.empty()) return std::nullopt;
  return pending_.front().at + kEscWindow;
}

void KeyDecoder::Decode(Instant now) {
  while (!pending_.empty()) {
    if (PendingByte(0) != kEsc) {
      keys_.push_back(PendingByte(0));
      pending_.pop_front();
      continue;
    }
    Match match = MatchEscape();
    if (match.kind == Match::kIncomplete) {
      if (now < pending_.front().at + kEscWindow) return;
      // Time is up: what came is all there is of it.
      match = pending_.size() == 1 ? Match{Match::kLoneEsc, 1}
                                   : Match{Match::kSequence, pending_.size(), kUnknownScanCode};
    }
    Emit(match);
  }
}

void KeyDecoder::Emit(const Match& match) {
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<long>(match.length));
  if (match.kind == Match::kLoneEsc) {
    keys_.push_back(kEsc);
  } else {
    keys_.push_back(0);
    keys_.push_back(match.scan_code);
  }
}

KeyDecoder::Match KeyDecoder::MatchEscape() const {
  if (pending_.size() < 2) return {Match::kIncomplete};
  switch (PendingByte(1)) {
    case '[':
      return MatchCsi();
    case 'O':
      if (pending_.size() < 3) return {Match::kIncomplete};
      return {Match::kSequence, 3, LetterKey(PendingByte(2))};
    default:  // no sequence begins so: the Esc is a key, and so is what follows it
      return {Match::kLoneEsc, 1};
  }
}

KeyDecoder::Match KeyDecoder::MatchCsi() const {
  if (pending_.size() > 2 && PendingByte(2) == '[') {  // the Linux console's F1 to F5
    if (pending_.size() < 4) return {Match::kIncomplete};
    const uint8_t letter = PendingByte(3);
    const bool f_key = letter >= 'A' && letter <= 'E';
    return {Match::kSequence, 4,
            f_key ? static_cast<uint8_t>(kF1 + (letter - 'A')) : kUnknownScanCode};
  }
  int first = 0;
  bool in_first = true;
  for (size_t i = 2; i < pending_.size(); ++i) {
    const uint8_t b = PendingByte(i);
    if (IsFinal(b)) {
      const uint8_t key = b == '~' ? TildeKey(first) : LetterKey(b);
      return {Match::kSequence, i + 1, key};
    }
    if (!IsParameterOrIntermediate(b)) return {Match::kSequence, i, kUnknownScanCode};
    if (b >= '0' && b <= '9' && in_first) {
      first = std::min(first * 10 + (b - '0'), 1000);
    } else {
      in_first = false;
    }
  }
  return {Match::kIncomplete};
}

}  // namespace corvane
