// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "transmit/line_clock.h"

namespace corvane {

/// An infrared transmitter that takes a whole code as pulse and space durations and does the
/// timing itself, in the kernel or in the device, to the microsecond: the kernel's LIRC devices
/// (USB transceivers, a GPIO or PWM pin's IR LED, serial IR) and a sound card's stream on the
/// host, their twins in the simulation. It needs no tick of the program's timer.
class PulseTransmitter {
 public:
  virtual ~PulseTransmitter() = default;

  /// Sends `durations` in microseconds (pulse, space, ..., pulse; an odd count, at least one) and
  /// returns when the device has sent them all and `space_after` µs have passed since the last
  /// pulse: a write cannot end on a space, so the code's trailing space is waited here, and the
  /// receiver sees the same space between two codes as from the parallel port. A signal never
  /// cuts a list or its space short. Throws RunTimeError (kTransmitterFailed) when the device
  /// refuses the list or sends only part of it. A transmitter whose own clock also plays the
  /// program's waits (a sound card's stream) returns once the list and its space are queued on
  /// that clock, whole: the line then plays them exactly so, within what the stream holds.
  virtual void Send(std::span<const uint32_t> durations, uint32_t space_after) = 0;

  /// How the codes go out, where the transmitter's name does not say it all ("through the
  /// sound card hw:1 at 96 kHz"); empty otherwise.
  virtual std::string Description() const { return {}; }

  /// The clock of a transmitter whose own clock also plays the program's waits (a sound card's
  /// stream), which the platform's waits follow while the transmitter is open; nullptr for one
  /// that keeps no such clock.
  virtual LineClock* line_clock() { return nullptr; }
};

}  // namespace corvane
