// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <ostream>
#include <span>
#include <string>

#include "platform/host/core_dump_guard.h"
#include "transmit/host/broadlink_protocol.h"
#include "transmit/host/udp_socket.h"
#include "transmit/pulse_transmitter.h"
#include "transmit/transmitters.h"

namespace corvane {

/// A Broadlink RM (RM mini 3, RM4 mini and the like) on the local network, through its own UDP
/// protocol: found at its address or by a search, paired (the AES key exchange that hands out the
/// device's key), then sent each code whole as IR data in its time unit. The device times the
/// pulses itself; the sender waits out each code's length and the space after it. The device's
/// key lives only in this object's memory, which no core dump holds, and is overwritten when it
/// goes.
class BroadlinkTransmitter final : public PulseTransmitter {
 public:
  /// How long the sender waits for the device, and how often it asks again where asking again
  /// does no harm (the search of the device at its address, the pairing; never a code).
  struct Waits {
    std::chrono::milliseconds answer{1000};
    int tries = 3;
    /// How long a search on the network (the word alone) listens for answers.
    std::chrono::milliseconds search{2000};
  };

  /// The device of `request` (its choice's device, "HOST" or "HOST:PORT"; without one, the one
  /// device that answers a search at request.discovery), paired and ready to send. Every device
  /// that answers a search is named on `notices`, and so is that the device sends at its own
  /// carrier, not IrCarrier's. Throws RunTimeError (kNoTransmitter) saying what to do when none
  /// answers, several do, or the device refuses to pair.
  static std::unique_ptr<BroadlinkTransmitter> Open(const TransmitterRequest& request,
                                                    std::ostream& notices, Waits waits);
  static std::unique_ptr<BroadlinkTransmitter> Open(const TransmitterRequest& request,
                                                    std::ostream& notices) {
    return Open(request, notices, Waits{});
  }
  ~BroadlinkTransmitter() override;
  BroadlinkTransmitter(const BroadlinkTransmitter&) = delete;
  BroadlinkTransmitter& operator=(const BroadlinkTransmitter&) = delete;

  /// Sends the list and the space after it as one IR command and waits for the device's answer,
  /// then out the code's length and the space. Throws RunTimeError (kTransmitterFailed) when the
  /// device refuses the code or does not answer; it is never sent twice, so the deck never gets a
  /// key twice.
  void Send(std::span<const uint32_t> durations, uint32_t space_after) override;

 private:
  struct Session {
    UdpSocket socket;
    std::string name;  ///< "the Broadlink device at 192.168.1.5"
    uint16_t type = 0;
    broadlink::Pairing pairing;
    /// The device's row, whose grid of time the codes are played on.
    const TransmitterRow* row = nullptr;
  };
  BroadlinkTransmitter(Session session, Waits waits)
      : session_(std::move(session)), waits_(waits) {}

  KeptOutOfCoreDumps kept_out_of_core_dumps_;
  Session session_;
  Waits waits_;
  uint16_t count_ = 0;
};

}  // namespace corvane
