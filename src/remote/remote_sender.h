#pragma once

#include <cstdint>
#include <string_view>

#include "platform/dos.h"
#include "remote/code_output.h"
#include "remote/code_player.h"

namespace corvane {

/// Sends codes through the timed player: each code's whole sample sequence is built first, then
/// the command delay is waited (every code alike, a repeated one too), then the code is played.
class RemoteSender final : public CodeOutput {
 public:
  /// `command_delay` (milliseconds, the CommandDelay setting) is read anew for every code, so it
  /// must outlive the sender.
  RemoteSender(Dos& dos, const uint16_t& command_delay, CodePlayer& player);
  RemoteSender(Dos& dos, const uint16_t&& command_delay, CodePlayer& player) = delete;

  /// Returns when the code has been played completely. Throws RunTimeError from building
  /// (kOutOfMemory) or playing (kTimerStopped).
  void SendCode(std::string_view code) override;

 private:
  Dos& dos_;
  const uint16_t& command_delay_;
  CodePlayer& player_;
};

}  // namespace corvane
