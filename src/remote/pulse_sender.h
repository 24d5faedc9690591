// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "driver/settings.h"
#include "platform/dos.h"
#include "platform/pc.h"
#include "platform/pulse_transmitter.h"
#include "remote/code_output.h"

namespace corvane {

/// Sends codes through an infrared transmitter that times them itself: each code's sample
/// sequence is built and turned into one pulse list first, then the command delay is waited
/// (every code alike, as on the parallel port), then the list is written whole. The codes, their
/// order and the waits are those of the parallel port; only the way a code reaches the deck
/// differs. Owns the transmitter, which is closed when the sender goes.
class PulseSender final : public CodeOutput {
 public:
  PulseSender(Dos& dos, const Settings& settings, std::unique_ptr<PulseTransmitter> transmitter);

  /// Returns when the transmitter has sent the code. Throws RunTimeError from building
  /// (kOutOfMemory) or sending (kTransmitterFailed).
  void SendCode(std::string_view code) override;

 private:
  Dos& dos_;
  const Settings& settings_;
  std::unique_ptr<PulseTransmitter> transmitter_;
};

/// The device of a Transmitter setting that names an infrared transmitter: "lirc" stands for
/// /dev/lirc0, anything else is the device's path.
std::string InfraredDevice(const Settings& settings);

/// The sender of a run whose Transmitter setting names an infrared transmitter, opened on `pc`
/// with the IrCarrier setting. Throws RunTimeError (kNoTransmitter) before anything is sent when
/// the device cannot be had.
std::unique_ptr<PulseSender> OpenPulseSender(Dos& dos, Pc& pc, const Settings& settings);

}  // namespace corvane
