// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <ostream>
#include <span>
#include <string>

#include "transmit/pulse_transmitter.h"
#include "transmit/transmitters.h"

namespace corvane {

/// A serial IR sender that speaks the IR Toy's protocol (the USB IR Toy, the IRDroid, the RP2040
/// firmwares of the same protocol) on its USB serial port (/dev/ttyACM0): put into its sample
/// mode, it takes each code whole after its transmit command, as 16-bit counts of 21.33 µs, in
/// pieces of the size its handshake asks for, and reports back how many bytes it got and whether
/// it sent them all. The device times the pulses itself, at its own carrier; the sender waits
/// out each code's length and the space after it. The port's settings are put back when it goes.
class IrToyTransmitter final : public PulseTransmitter {
 public:
  /// How long the sender waits for each answer of the device.
  struct Waits {
    std::chrono::milliseconds answer{1000};
  };

  /// The device of `request` (its choice's device, a serial port's path), in sample mode with
  /// the handshake and both reports on. Throws RunTimeError (kNoTransmitter) saying what to do
  /// when it is not there, busy, not allowed, not a serial port, or does not answer as the
  /// protocol has it (another firmware). That it sends at its own carrier is told on `notices`.
  static std::unique_ptr<IrToyTransmitter> Open(const TransmitterRequest& request,
                                                std::ostream& notices, Waits waits);
  static std::unique_ptr<IrToyTransmitter> Open(const TransmitterRequest& request,
                                                std::ostream& notices) {
    return Open(request, notices, Waits{});
  }
  ~IrToyTransmitter() override;
  IrToyTransmitter(const IrToyTransmitter&) = delete;
  IrToyTransmitter& operator=(const IrToyTransmitter&) = delete;

  /// Sends the list as one transmission and checks the device's reports, then waits out the
  /// code's length and the space after it. Throws RunTimeError (kTransmitterFailed) when the
  /// device got less than was sent, could not send it all, does not answer or is gone; a code is
  /// never sent twice.
  void Send(std::span<const uint32_t> durations, uint32_t space_after) override;

 private:
  IrToyTransmitter(int fd, std::string name, Waits waits);
  struct SavedPort;

  int fd_;
  std::string name_;
  Waits waits_;
  std::unique_ptr<SavedPort> saved_;
};

}  // namespace corvane
