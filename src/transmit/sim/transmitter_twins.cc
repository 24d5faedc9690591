// SPDX-License-Identifier: MIT
#include "transmit/sim/transmitter_twins.h"

#include <optional>
#include <string>
#include <vector>

#include "platform/program_exit.h"

namespace corvane {

namespace {

/// The twin of an infrared transmitter that times whole lists itself: it plays each list as its
/// row says the device does (on the device's grid of time where it has one), exactly on the
/// simulated clock.
class TransmitterTwin final : public PulseTransmitter {
 public:
  TransmitterTwin(Simulation& sim, const TransmitterRequest& request)
      : sim_(sim),
        row_(*request.choice.row),
        name_(TransmitterName(request.choice)),
        device_(request.choice.device),
        carrier_(request.carrier_hz) {}

  void Send(std::span<const uint32_t> given, uint32_t space_after) override {
    if (!sim_.TakeList()) {
      throw RunTimeError{Fault::kTransmitterFailed, name_ + " refused a code"};
    }
    sim_.EmitPulses(device_, carrier_, PlayedDurations(row_, given, space_after), space_after);
  }

 private:
  Simulation& sim_;
  const TransmitterRow& row_;
  std::string name_;
  std::string device_;
  uint16_t carrier_;
};

}  // namespace

std::unique_ptr<PulseTransmitter> OpenTransmitterTwin(Simulation& sim,
                                                      const TransmitterRequest& request) {
  if (request.choice.row->kind != TransmitterKind::kPulses) return nullptr;
  if (const std::optional<std::string> refusal = CarrierRefusal(request)) {
    throw RunTimeError{Fault::kNoTransmitter, *refusal};
  }
  if (!sim.transmitter_open_failure().empty()) {
    throw RunTimeError{Fault::kNoTransmitter, "cannot open " + TransmitterName(request.choice) +
                                                  ": " + sim.transmitter_open_failure()};
  }
  return std::make_unique<TransmitterTwin>(sim, request);
}

void UseTransmitterTwins(Simulation& sim) {
  sim.core().SetTransmitterOpener(
      [&sim](const TransmitterRequest& request) { return OpenTransmitterTwin(sim, request); });
}

}  // namespace corvane
