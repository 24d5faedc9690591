#include "remote/remote_sender.h"

#include "remote/frame_builder.h"

namespace corvane {

RemoteSender::RemoteSender(Dos& dos, const Settings& settings, CodePlayer& player)
    : dos_(dos), settings_(settings), player_(player) {}

void RemoteSender::SendCode(std::string_view code) {
  // Built before the wait: the player takes one sample per tick and must find them all ready.
  const SampleSequence sequence = BuildSampleSequence(code);
  dos_.Delay(settings_.CommandDelay);
  player_.PlaySamples(sequence.data(), sequence.count);
}

}  // namespace corvane
