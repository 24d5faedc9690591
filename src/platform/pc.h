// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>

#include "platform/machine_time.h"
#include "transmit/pulse_transmitter.h"
#include "transmit/transmitters.h"

namespace corvane {

/// An interrupt handler as vector 8 holds it: a routine and the object it works on. Two vectors
/// are equal when both parts are, so a player can check that it put back what it found.
struct InterruptVector {
  void (*routine)(void* context) = nullptr;
  void* context = nullptr;

  friend bool operator==(const InterruptVector&, const InterruptVector&) = default;
};

/// The PC hardware that the timed player drives: port output on the I/O bus (interval timer at
/// 0x43/0x40, interrupt controller at 0x20, the parallel port's data register), the interrupt
/// vector table, the interrupt flag, the colour text screen at segment 0xB800, and halt; and the
/// transmitters that time whole codes themselves.
class Pc {
 public:
  static constexpr uint16_t kTimerControlPort = 0x43;
  static constexpr uint16_t kTimerChannel0Port = 0x40;
  static constexpr uint16_t kInterruptControllerPort = 0x20;
  static constexpr uint8_t kEndOfInterrupt = 0x20;
  static constexpr uint8_t kTimerVector = 8;

  /// True for the ports the PC's own parts take on its I/O bus (the interval timer, the
  /// interrupt controller): writes there never reach a parallel port, so none can sit there.
  static constexpr bool IsSystemPort(uint16_t port) {
    return port == kTimerControlPort || port == kTimerChannel0Port ||
           port == kInterruptControllerPort;
  }

  virtual ~Pc() = default;

  /// Writes one byte to an I/O port. Nothing is ever read back.
  virtual void Out(uint16_t port, uint8_t value) = 0;
  /// Interrupt 21h functions 35h and 25h.
  virtual InterruptVector GetVector(uint8_t number) = 0;
  virtual void SetVector(uint8_t number, InterruptVector vector) = 0;
  /// cli / sti: while disabled no interrupt is delivered; one that came meanwhile is delivered
  /// when they are enabled again.
  virtual void DisableInterrupts() = 0;
  virtual void EnableInterrupts() = 0;
  /// A byte of the colour text screen memory at segment 0xB800 (offset 0: the top-left cell's
  /// character, offset 1: its attribute).
  virtual void PokeScreen(uint16_t offset, uint8_t value) = 0;
  /// Suspends until the next interrupt has been handled; false when none was handled within
  /// `limit`, so a caller can tell that the timer stopped.
  virtual bool Halt(std::chrono::milliseconds limit) = 0;
  /// Halts until `count` is 0, as Halt in a loop does, but a platform whose handlers run beside
  /// the caller wakes it only then (once, not at every interrupt). False when no interrupt was
  /// handled within `limit` while `count` was not 0.
  virtual bool HaltUntilZero(const std::atomic<uint16_t>& count, std::chrono::milliseconds limit) {
    while (count.load(std::memory_order_acquire) != 0) {
      if (!Halt(limit)) return false;
    }
    return true;
  }
  /// The brief I/O recovery pause between two writes to the timer's ports.
  virtual void IoDelay() = 0;
  /// When the data lines last changed (a write to a port other than the timer's and the
  /// interrupt controller's that changed the byte on them), as near as the platform can tell:
  /// the moment that write had returned, so a stall inside it counts too. What the line did,
  /// measured, for the player to judge each edge by as it goes out; 0 before any change.
  virtual MachineTime LastLineChange() = 0;
  /// The transmitter of `request`, a row of kind TransmitterKind::kPulses and its device (a
  /// LIRC device such as /dev/lirc0), opened by the platform's opener for the row and ready to
  /// send, its carrier set to the request's (0: unmodulated) where the device can set one.
  /// Throws RunTimeError (kNoTransmitter), with a message that names the device and the cause,
  /// when it is missing, cannot be opened or cannot send, or the platform has none of the row.
  virtual std::unique_ptr<PulseTransmitter> OpenTransmitter(const TransmitterRequest& request) = 0;
};

}  // namespace corvane
