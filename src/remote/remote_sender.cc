#include "remote/remote_sender.h"

#include "remote/frame_builder.h"

namespace corvane {

RemoteSender::RemoteSender(Dos& dos, const uint16_t& command_delay, CodePlayer& player)
    : dos_(dos), command_delay_(command_delay), player_(player) {}

void RemoteSender::SendCode(std::string_view code) {
  // Built before the wait: the player takes one sample per tick and must find them all ready.
  const SampleSequence sequence = BuildSampleSequence(code);
  dos_.Delay(command_delay_);
  player_.PlaySamples(sequence.data(), sequence.count);
}

}  // namespace corvane
