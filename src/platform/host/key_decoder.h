// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>

namespace corvane {

/// Turns the bytes a terminal sends into PC keys: a byte is its own key, a lone Esc is 27, and an
/// escape sequence (the cursor keys, Home/End/PgUp/PgDn/Ins/Del and F1 to F12, in their CSI and
/// SS3 forms) is an extended key: 0, then its scan code; a sequence that names no PC key still
/// is one, never an Esc. Bytes that arrive with an Esc or within `kEscWindow` after it belong to
/// it; so an Esc followed by nothing is a key of its own once that time has passed. An Esc
/// followed by a byte that begins no sequence ('[' for CSI, 'O' for SS3) is an Esc at once, and
/// the byte its own key: the program's stop key is never swallowed. Times are on any steady
/// clock the caller chooses.
class KeyDecoder {
 public:
  using Instant = std::chrono::nanoseconds;
  static constexpr Instant kEscWindow = std::chrono::milliseconds(25);
  static constexpr uint8_t kEsc = 27;
  /// The scan code of a sequence that names no PC key. No PC key has it, and it is never 27.
  static constexpr uint8_t kUnknownScanCode = 0xFF;

  /// A byte from the terminal, arrived at `at`.
  void Feed(uint8_t byte, Instant at);
  /// True when a whole key is waiting at `now`; the key stays waiting.
  bool KeyWaiting(Instant now);
  /// Takes the next byte of a waiting key (an extended key gives two). Only when KeyWaiting.
  uint8_t Take();
  /// When bytes wait for an escape sequence to complete: the instant they decide by themselves.
  std::optional<Instant> DecidesAt() const;

 private:
  /// The result of matching the bytes that begin with an Esc.
  struct Match {
    enum Kind { kIncomplete, kLoneEsc, kSequence } kind;
    size_t length = 0;
    uint8_t scan_code = 0;
  };
  void Decode(Instant now);
  Match MatchEscape() const;
  Match MatchCsi() const;
  void Emit(const Match& match);

  uint8_t PendingByte(size_t i) const { return pending_[i].byte; }

  /// Bytes of an escape sequence not yet decided, each with the time it arrived.
  struct Arrived {
    uint8_t byte;
    Instant at;
  };
  std::deque<Arrived> pending_;
  std::deque<uint8_t> keys_;
};

}  // namespace corvane
