// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/host/core_dump_guard.h"
#include "transmit/network_address.h"
#include "transmit/pulse_transmitter.h"
#include "transmit/transmitters.h"

struct mosquitto;

namespace corvane {

/// An IR gateway (an ESP board with an IR LED and a Tasmota firmware with infrared) reached
/// through an MQTT broker: the device "HOST[:PORT]/TOPIC" is the broker's address (port 1883, or
/// 8883 through TLS) and the gateway's topic. Each code goes whole as the raw IRsend command on
/// cmnd/TOPIC/IRsend, with the carrier and the durations, and the gateway's answer on
/// stat/TOPIC/RESULT says it was sent; its last word on tele/TOPIC/LWT tells an offline gateway.
/// The broker's password never appears in a message, and no core dump is written while it is
/// held.
class MqttTransmitter final : public PulseTransmitter {
 public:
  /// How long the sender waits for the broker and for the gateway's answer (beyond a code's
  /// length).
  struct Waits {
    std::chrono::milliseconds connect{3000};
    std::chrono::milliseconds answer{2000};
  };

  /// The gateway of `request`, asked through its broker whether it takes IRsend. Throws
  /// RunTimeError (kNoTransmitter) saying what to do when the device names no broker and topic,
  /// the broker cannot be reached, is busy or refuses the user and password, TLS fails, no gateway
  /// answers on the topic, its firmware knows no IRsend, or it cannot send at IrCarrier.
  static std::unique_ptr<MqttTransmitter> Open(const TransmitterRequest& request, Waits waits);
  static std::unique_ptr<MqttTransmitter> Open(const TransmitterRequest& request) {
    return Open(request, Waits{});
  }
  ~MqttTransmitter() override;

  /// Publishes the list as one IRsend and waits for the gateway's "Done", then out the code's
  /// length and the space after it. Throws RunTimeError (kTransmitterFailed) when the gateway
  /// refuses the code or does not answer, or the broker is lost; a code is never sent twice.
  void Send(std::span<const uint32_t> durations, uint32_t space_after) override;

 private:
  MqttTransmitter(const TransmitterRequest& request, std::string topic, Waits waits);
  /// Runs the client's network loop until `done` holds or `deadline` passes; the client's error
  /// when the connection breaks, else empty.
  template <typename Done>
  std::string LoopUntil(std::chrono::steady_clock::time_point deadline, Done done);
  /// Publishes `payload` on cmnd/TOPIC/IRsend and waits up to `answer` for the gateway's answer
  /// to it among the results; nullopt when none came, `disconnected_` set when the broker was
  /// lost.
  std::optional<std::string> Command(const std::string& payload, std::chrono::milliseconds answer);
  /// `text` as a message may show it: without the password, controls as '?', cut short.
  std::string Shown(const std::string& text) const;

  std::optional<KeptOutOfCoreDumps> kept_out_;
  std::string name_;
  std::string topic_;
  std::string password_;
  uint16_t carrier_hz_;
  Waits waits_;
  mosquitto* client_ = nullptr;
  // What the client's callbacks have seen, on this thread (the loop runs in LoopUntil).
  int connack_ = -1;
  bool subscribed_ = false;
  bool disconnected_ = false;
  std::vector<std::string> results_;
  std::optional<std::string> last_word_;
};

}  // namespace corvane
