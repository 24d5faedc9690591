// SPDX-License-Identifier: MIT
#include "remote/pulse_sender.h"

#include <utility>

#include "platform/program_exit.h"
#include "remote/frame_builder.h"
#include "remote/pulse_list.h"

namespace corvane {

PulseSender::PulseSender(Dos& dos, const uint16_t& command_delay,
                         std::unique_ptr<PulseTransmitter> transmitter)
    : dos_(dos), command_delay_(command_delay), transmitter_(std::move(transmitter)) {}

void PulseSender::SendCode(std::string_view code) {
  SendShaped(code, {kFrameRepetitions, command_delay_, {}});
}

void PulseSender::SendShaped(std::string_view code, const CodeShape& shape) {
  const PulseList list = ToPulseList(BuildSampleSequence(code, shape.frames));
  dos_.Delay(shape.pause_ms);
  // A sequence always begins with a mark, so the list is never empty.
  try {
    transmitter_->Send(list.durations, list.trailing_space);
  } catch (const RunTimeError&) {
    // A device's exchange that a Ctrl-C or a termination cut short ends the run as they do.
    dos_.Delay(0);
    throw;
  }
}

}  // namespace corvane
