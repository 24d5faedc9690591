// SPDX-License-Identifier: MIT
#include "remote/pulse_sender.h"

#include <utility>

#include "remote/frame_builder.h"
#include "remote/pulse_list.h"

namespace corvane {

PulseSender::PulseSender(Dos& dos, const Settings& settings,
                         std::unique_ptr<PulseTransmitter> transmitter)
    : dos_(dos), settings_(settings), transmitter_(std::move(transmitter)) {}

void PulseSender::SendCode(std::string_view code) {
  const PulseList list = ToPulseList(BuildSampleSequence(code));
  dos_.Delay(settings_.CommandDelay);
  // A sequence always begins with a mark, so the list is never empty.
  transmitter_->Send(list.durations, list.trailing_space);
}

std::string InfraredDevice(const Settings& settings) {
  return settings.Transmitter == kLircTransmitter ? "/dev/lirc0" : settings.Transmitter;
}

std::unique_ptr<PulseSender> OpenPulseSender(Dos& dos, Pc& pc, const Settings& settings) {
  return std::make_unique<PulseSender>(
      dos, settings, pc.OpenTransmitter(InfraredDevice(settings), settings.IrCarrier));
}

}  // namespace corvane
