// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <span>

namespace corvane {

/// An infrared transmitter that takes a whole code as pulse and space durations and does the
/// timing itself, in the kernel or in the device, to the microsecond: the kernel's LIRC devices
/// (USB transceivers, a GPIO or PWM pin's IR LED, serial IR) on the host, their twin in the
/// simulation. It needs no tick of the program's timer.
class PulseTransmitter {
 public:
  virtual ~PulseTransmitter() = default;

  /// Sends `durations` in microseconds (pulse, space, ..., pulse; an odd count, at least one) and
  /// returns when the device has sent them all and `space_after` µs have passed since the last
  /// pulse: a write cannot end on a space, so the code's trailing space is waited here, and the
  /// receiver sees the same space between two codes as from the parallel port. A signal never
  /// cuts a list or its space short. Throws RunTimeError (kTransmitterFailed) when the device
  /// refuses the list or sends only part of it.
  virtual void Send(std::span<const uint32_t> durations, uint32_t space_after) = 0;
};

}  // namespace corvane
