// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <span>
#include <string>

#include "transmit/pulse_transmitter.h"

namespace corvane {

/// A kernel infrared transmitter, a LIRC character device such as /dev/lirc0, sending in
/// LIRC_MODE_PULSE: each list is one write, which returns when the device has sent it, so the
/// kernel or the device does the timing and the program needs no real-time priority for it. The
/// device is closed when the object goes.
class LircTransmitter final : public PulseTransmitter {
 public:
  /// Opens `device` and makes it ready: it must be able to send pulses; its carrier is set to
  /// `carrier_hz` where the device can set one, and where it cannot, one line on `notices` says
  /// so. Throws RunTimeError (kNoTransmitter) with the device and the cause (for a permission,
  /// the group to join) when it is missing, cannot be opened, or cannot send or take the carrier.
  static std::unique_ptr<LircTransmitter> Open(const std::string& device, uint16_t carrier_hz,
                                               std::ostream& notices);
  ~LircTransmitter() override;
  LircTransmitter(const LircTransmitter&) = delete;
  LircTransmitter& operator=(const LircTransmitter&) = delete;

  /// Writes the list whole and waits its time and then the space after it; a write that a signal
  /// interrupts before anything was sent is made again. Throws RunTimeError (kTransmitterFailed)
  /// when the device refuses the list or sends only part of it.
  void Send(std::span<const uint32_t> durations, uint32_t space_after) override;

  /// The descriptor writes of Send, on any descriptor: the whole list or a RunTimeError that
  /// names `device` and the cause.
  static void WriteList(int fd, const std::string& device, std::span<const uint32_t> durations);

 private:
  LircTransmitter(int fd, std::string device) : fd_(fd), device_(std::move(device)) {}

  int fd_;
  std::string device_;
};

}  // namespace corvane
