// SPDX-License-Identifier: MIT
#include <functional>

#include "platform/ir_blaster_codes.h"
#include "platform/program_exit.h"
#include "platform/sim/simulation.h"
#include "platform/sound_wave.h"

namespace corvane {

namespace {

/// Machine time for microseconds, rounded down, from an offset so that nothing drifts.
MachineTime Micros(uint64_t us) {
  return FromNanoseconds(static_cast<int64_t>(us) * 1000);
}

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

}  // namespace

/// The twin of an infrared transmitter that times whole lists itself: it times each list exactly
/// on the simulated clock, as the device does on its own (on the device's grid of time where it
/// has one), and hands the light to the simulation's infrared receiver.
class Simulation::SimTransmitter final : public PulseTransmitter {
 public:
  SimTransmitter(Simulation& sim, const TransmitterRequest& request, DevicePulses device)
      : sim_(sim),
        name_(TransmitterName(request.choice)),
        device_(request.choice.device),
        carrier_(request.carrier_hz),
        pulses_(device ? std::move(device) : AsGiven) {}

  void Send(std::span<const uint32_t> given, uint32_t space_after) override {
    if (sim_.sent_lists_++ >= sim_.refuse_from_) {
      throw RunTimeError{Fault::kTransmitterFailed, name_ + " refused a code"};
    }
    const std::vector<uint32_t> durations = pulses_(given, space_after);
    const MachineTime start = sim_.now_;
    uint64_t offset = 0;
    for (size_t i = 0; i < durations.size(); ++i) {
      Level(i % 2 == 0, start + Micros(offset));
      offset += durations[i];
    }
    const MachineTime end = start + Micros(offset);
    Level(false, end);
    if (sim_.options_.log_ports) {
      sim_.transmissions_.push_back(
          {start, device_, carrier_, {durations.begin(), durations.end()}});
    }
    sim_.AdvanceTo(end + Micros(space_after));
  }

 private:
  void Level(bool pulse, MachineTime when) {
    if (sim_.infrared_receiver_) {
      sim_.infrared_receiver_->Write(kInfraredPort, pulse ? 0xFF : 0x00, when);
    }
  }

  Simulation& sim_;
  std::string name_;
  std::string device_;
  uint16_t carrier_;
  DevicePulses pulses_;
};

std::unique_ptr<PulseTransmitter> Simulation::OpenTransmitter(const TransmitterRequest& request) {
  switch (request.choice.row->id) {
    case TransmitterId::kParallelPort:
      return nullptr;
    case TransmitterId::kLirc:
      return OpenPulseTwin(request);
    case TransmitterId::kSoundCard:
      // The sound card's stream times every edge to the frame: the twin times them exactly.
      if (request.carrier_hz == 0) {
        throw RunTimeError{Fault::kNoTransmitter,
                           "cannot use " + TransmitterName(request.choice) + ": " + kNoSteadyLevel};
      }
      return OpenPulseTwin(request);
    case TransmitterId::kBroadlink:
      return OpenPulseTwin(request, OnBroadlinkUnits);
    case TransmitterId::kTasmota:
      if (const std::optional<std::string> problem = TasmotaCarrierProblem(request.carrier_hz)) {
        throw RunTimeError{Fault::kNoTransmitter,
                           "cannot use " + TransmitterName(request.choice) + ": " + *problem};
      }
      return OpenPulseTwin(request);
  }
  return nullptr;
}

std::unique_ptr<PulseTransmitter> Simulation::OpenPulseTwin(const TransmitterRequest& request,
                                                            DevicePulses device) {
  if (!transmitter_open_failure_.empty()) {
    throw RunTimeError{Fault::kNoTransmitter, "cannot open " + TransmitterName(request.choice) +
                                                  ": " + transmitter_open_failure_};
  }
  return std::make_unique<SimTransmitter>(*this, request, std::move(device));
}

void Simulation::SetInfraredReceiver(PortDevice* receiver) {
  infrared_receiver_ = receiver;
}

void Simulation::FailTransmitterOpen(std::string cause) {
  transmitter_open_failure_ = std::move(cause);
}

void Simulation::RefuseTransmissionsFrom(size_t index) {
  refuse_from_ = index;
}

}  // namespace corvane
