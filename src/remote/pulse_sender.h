// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/dos.h"
#include "remote/code_output.h"
#include "transmit/pulse_transmitter.h"

namespace corvane {

/// Sends codes through an infrared transmitter that times them itself: each code's sample
/// sequence is built and turned into one pulse list first, then the command delay is waited
/// (every code alike, as on the parallel port), then the list is written whole. The codes, their
/// order and the waits are those of the parallel port; only the way a code reaches the deck
/// differs. Owns the transmitter, which is closed when the sender goes.
class PulseSender final : public CodeOutput {
 public:
  /// `command_delay` (milliseconds, the CommandDelay setting) is read anew for every code, so it
  /// must outlive the sender.
  PulseSender(Dos& dos, const uint16_t& command_delay,
              std::unique_ptr<PulseTransmitter> transmitter);
  PulseSender(Dos& dos, const uint16_t&& command_delay,
              std::unique_ptr<PulseTransmitter> transmitter) = delete;

  /// Returns when the transmitter has sent the code. Throws RunTimeError from building
  /// (kOutOfMemory) or sending (kTransmitterFailed).
  void SendCode(std::string_view code) override;
  void SendShaped(std::string_view code, const CodeShape& shape) override;

 private:
  Dos& dos_;
  const uint16_t& command_delay_;
  std::unique_ptr<PulseTransmitter> transmitter_;
};

}  // namespace corvane
