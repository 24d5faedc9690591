// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/dos.h"
#include "remote/code_output.h"
#include "remote/code_player.h"

namespace corvane {

/// Sends codes through the timed player: each code's whole sample sequence is built first, then
/// the command delay is waited (every code alike, a repeated one too), then the code is played.
/// A code that a receiver can read is played under a CodeGuard, which cuts it at its damage so
/// that a stall never doubles a key; every play is then judged from the line's measured changes:
/// a code the deck cannot have read at all is played again after a pause that no deck takes for
/// a held key, up to kMaxResends times; a doubtful one is not (the deck may have taken it), and
/// is told through damage().
class RemoteSender final : public CodeOutput {
 public:
  /// A lost code is sent again at most this many times.
  static constexpr int kMaxResends = 3;
  /// Milliseconds from the end of a lost play to its resending: a deck takes a frame that starts
  /// within 1.25 repeat gaps (33 ms) of the last one as the same press held.
  static constexpr uint16_t kResendPauseMs = 100;

  /// `command_delay` (milliseconds, the CommandDelay setting) is read anew for every code, so it
  /// must outlive the sender.
  RemoteSender(Dos& dos, const uint16_t& command_delay, CodePlayer& player);
  RemoteSender(Dos& dos, const uint16_t&& command_delay, CodePlayer& player) = delete;

  /// Returns when the code has been played completely. Throws RunTimeError from building
  /// (kOutOfMemory) or playing (kTimerStopped).
  void SendCode(std::string_view code) override;
  /// A lost play is sent again after kResendPauseMs, or after the deck's press gap when that is
  /// longer.
  void SendShaped(std::string_view code, const CodeShape& shape) override;
  const CodeDamage* damage() const override { return damaged_ ? &damage_ : nullptr; }

 private:
  Dos& dos_;
  const uint16_t& command_delay_;
  CodePlayer& player_;
  CodeDamage damage_;
  bool damaged_ = false;
};

}  // namespace corvane
