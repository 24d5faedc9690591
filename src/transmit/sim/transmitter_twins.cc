// SPDX-License-Identifier: MIT
#include "transmit/sim/transmitter_twins.h"

#include <functional>

#include "platform/program_exit.h"
#include "transmit/ir_blaster_codes.h"
#include "transmit/sound_wave.h"

namespace corvane {

namespace {

/// A device that plays each list as it is given.
std::vector<uint32_t> AsGiven(std::span<const uint32_t> durations, uint32_t) {
  return {durations.begin(), durations.end()};
}

/// A Broadlink RM plays each duration in its units; the last of them, the space after the code,
/// is silence the program waits itself.
std::vector<uint32_t> OnBroadlinkUnits(std::span<const uint32_t> durations, uint32_t space_after) {
  std::vector<uint32_t> played = BroadlinkMicros(ToBroadlinkUnits(durations, space_after));
  played.pop_back();
  return played;
}

/// What the device plays of a list: the durations and the space after it.
using DevicePulses =
    std::function<std::vector<uint32_t>(std::span<const uint32_t> durations, uint32_t space_after)>;

/// The twin of an infrared transmitter that times whole lists itself.
class TransmitterTwin final : public PulseTransmitter {
 public:
  TransmitterTwin(Simulation& sim, const TransmitterRequest& request, DevicePulses device)
      : sim_(sim),
        name_(TransmitterName(request.choice)),
        device_(request.choice.device),
        carrier_(request.carrier_hz),
        pulses_(device ? std::move(device) : AsGiven) {}

  void Send(std::span<const uint32_t> given, uint32_t space_after) override {
    if (!sim_.TakeList()) {
      throw RunTimeError{Fault::kTransmitterFailed, name_ + " refused a code"};
    }
    sim_.EmitPulses(device_, carrier_, pulses_(given, space_after), space_after);
  }

 private:
  Simulation& sim_;
  std::string name_;
  std::string device_;
  uint16_t carrier_;
  DevicePulses pulses_;
};

/// The twin of `request`, or the failure Simulation::FailTransmitterOpen set.
std::unique_ptr<PulseTransmitter> OpenPulseTwin(Simulation& sim, const TransmitterRequest& request,
                                                DevicePulses device = DevicePulses{}) {
  if (!sim.transmitter_open_failure().empty()) {
    throw RunTimeError{Fault::kNoTransmitter, "cannot open " + TransmitterName(request.choice) +
                                                  ": " + sim.transmitter_open_failure()};
  }
  return std::make_unique<TransmitterTwin>(sim, request, std::move(device));
}

}  // namespace

std::unique_ptr<PulseTransmitter> OpenTransmitterTwin(Simulation& sim,
                                                      const TransmitterRequest& request) {
  switch (request.choice.row->id) {
    case TransmitterId::kParallelPort:
      return nullptr;
    case TransmitterId::kLirc:
      return OpenPulseTwin(sim, request);
    case TransmitterId::kSoundCard:
      // The sound card's stream times every edge to the frame: the twin times them exactly.
      if (request.carrier_hz == 0) {
        throw RunTimeError{Fault::kNoTransmitter,
                           "cannot use " + TransmitterName(request.choice) + ": " + kNoSteadyLevel};
      }
      return OpenPulseTwin(sim, request);
    case TransmitterId::kBroadlink:
      return OpenPulseTwin(sim, request, OnBroadlinkUnits);
    case TransmitterId::kTasmota:
      if (const std::optional<std::string> problem = TasmotaCarrierProblem(request.carrier_hz)) {
        throw RunTimeError{Fault::kNoTransmitter,
                           "cannot use " + TransmitterName(request.choice) + ": " + *problem};
      }
      return OpenPulseTwin(sim, request);
  }
  return nullptr;
}

void UseTransmitterTwins(Simulation& sim) {
  sim.core().SetTransmitterOpener(
      [&sim](const TransmitterRequest& request) { return OpenTransmitterTwin(sim, request); });
}

}  // namespace corvane
