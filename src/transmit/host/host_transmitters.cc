// SPDX-License-Identifier: MIT
#include "transmit/host/host_transmitters.h"

#include <optional>

#include "platform/program_exit.h"
#include "transmit/host/broadlink_transmitter.h"
#include "transmit/host/irtoy_transmitter.h"
#include "transmit/host/lirc_transmitter.h"
#include "transmit/host/mqtt_transmitter.h"
#include "transmit/host/sound_transmitter.h"
#include "transmit/host/tasmota_transmitter.h"

namespace corvane {

// Turns a request into a ready pulse transmitter by switching on the id of the chosen row, and
// lets one that was opened earlier be handed over instead. The call operator looks in the shared
// slot `opened` first; when there is none or it is already emptied, the switch opens the device
// afresh. A device that cannot be had leaves as a RunTimeError, while nullptr means the row has no
// opener here.
std::unique_ptr<PulseTransmitter> OpenHostTransmitter(const TransmitterRequest& request,
                                                      std::ostream& notices,
                                                      const std::string& sound_config) {
  switch (request.choice.row->id) {
    case TransmitterId::kParallelPort:
      return nullptr;
    case TransmitterId::kLirc:
      return LircTransmitter::Open(request.choice.device, request.carrier_hz, notices);
    case TransmitterId::kSoundCard:
      // A refusal throws before SoundCard::Open is reached.
      if (const std::optional<std::string> refusal = CarrierRefusal(request)) {
        throw RunTimeError{Fault::kNoTransmitter, *refusal};
      }
      return std::make_unique<SoundTransmitter>(
          SoundCard::Open(request.choice.device, request.carrier_hz, notices, sound_config),
          request.carrier_hz, notices);
    case TransmitterId::kBroadlink:
      return BroadlinkTransmitter::Open(request, notices);
    case TransmitterId::kTasmota:
      return TasmotaTransmitter::Open(request);
    case TransmitterId::kMqtt:
      return MqttTransmitter::Open(request);
    case TransmitterId::kIrToy:
      return IrToyTransmitter::Open(request, notices);
  }
  return nullptr;
}

std::unique_ptr<PulseTransmitter> HostTransmitters::operator()(const TransmitterRequest& request,
                                                               std::ostream& notices) const {
  if (opened && opened->transmitter) {
    // The move empties the slot, which copies of this object share, so the transmitter is handed
    // over once and a later call opens the device again.
    return std::move(opened->transmitter);
  }
  return OpenHostTransmitter(request, notices, sound_config);
}

}  // namespace corvane
