// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/host/core_dump_guard.h"
#include "transmit/network_address.h"
#include "transmit/pulse_transmitter.h"
#include "transmit/transmitters.h"

namespace corvane {

/// A Tasmota IR bridge (an ESP board with an IR LED) on the local network, through the web
/// commands of its firmware: each code whole as the raw IRsend command with the carrier and the
/// durations, with the user and password of the settings when the device has a password. The
/// device times the pulses itself; the sender waits out each code's length and the space after
/// it. The password never appears in a message, not even in an answer that echoes the request,
/// and no core dump is written while it is held. Every exchange has a deadline for the whole of
/// it, and ends early when a signal that ends the program comes, whatever the device does.
class TasmotaTransmitter final : public PulseTransmitter {
 public:
  /// How long the sender waits to connect and for an answer (beyond a code's length).
  struct Waits {
    std::chrono::milliseconds connect{2000};
    std::chrono::milliseconds answer{2000};
  };

  /// The device of `request` (its choice's device, "HOST" or "HOST:PORT"), asked whether it
  /// takes IRsend. Throws RunTimeError (kNoTransmitter) saying what to do when it cannot be
  /// reached, asks for a password it was not given or refuses it, has no IR in its firmware, or
  /// cannot send at IrCarrier.
  static std::unique_ptr<TasmotaTransmitter> Open(const TransmitterRequest& request, Waits waits);
  static std::unique_ptr<TasmotaTransmitter> Open(const TransmitterRequest& request) {
    return Open(request, Waits{});
  }

  /// Sends the list as one IRsend and waits for the device's "Done", then out the code's length
  /// and the space after it. Throws RunTimeError (kTransmitterFailed) when the device refuses the
  /// code or does not answer; a code is never sent twice.
  void Send(std::span<const uint32_t> durations, uint32_t space_after) override;

  /// One web command and the device's answer: its HTTP status, or 0 and `error` when none came
  /// (`stopped` when an ending signal ended the wait for it).
  struct Reply {
    int status = 0;
    std::string body;
    std::string error;
    bool stopped = false;
    /// The request may have reached the device: false when no connection could be made.
    bool reached = true;
  };

 private:
  TasmotaTransmitter(const TransmitterRequest& request, NetworkAddress address, Waits waits);
  /// Asks `command`, waiting to connect and then `answer` at most for the whole answer.
  Reply Command(const std::string& command, std::chrono::milliseconds answer) const;
  /// `text` (an answer to be shown) without the password in any form the request carried it.
  std::string WithoutSecret(std::string text) const;

  KeptOutOfCoreDumps kept_out_of_core_dumps_;
  NetworkAddress address_;
  std::string name_;
  std::string user_;
  std::string password_;
  uint16_t carrier_hz_;
  Waits waits_;
};

}  // namespace corvane
