#pragma once

#include <string_view>

#include "driver/settings.h"
#include "platform/dos.h"
#include "remote/code_output.h"
#include "remote/code_player.h"

namespace corvane {

/// Sends codes through the timed player: each code's whole sample sequence is built first, then
/// the command delay is waited (every code alike, a repeated one too), then the code is played.
class RemoteSender final : public CodeOutput {
 public:
  RemoteSender(Dos& dos, const Settings& settings, CodePlayer& player);

  /// Returns when the code has been played completely. Throws RunTimeError from building
  /// (kOutOfMemory) or playing (kTimerStopped).
  void SendCode(std::string_view code) override;

 private:
  Dos& dos_;
  const Settings& settings_;
  CodePlayer& player_;
};

}  // namespace corvane
