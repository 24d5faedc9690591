// SPDX-License-Identifier: MIT
#include "remote/transmitter.h"

#include "remote/code_player.h"
#include "remote/remote_sender.h"

namespace corvane {
namespace {

/// The parallel port: the timed player and the sender in front of it, owned together.
class ParallelPortTransmitter final : public CodeOutput {
 public:
  ParallelPortTransmitter(Dos& dos, Pc& pc, const TransmitterSettings& settings)
      : player_(pc, settings.PortLPT), sender_(dos, settings.CommandDelay, player_) {}

  void SendCode(std::string_view code) override { sender_.SendCode(code); }

 private:
  CodePlayer player_;
  RemoteSender sender_;
};

}  // namespace

std::unique_ptr<CodeOutput> MakeTransmitter(Dos& dos, Pc& pc, const TransmitterSettings& settings) {
  return std::make_unique<ParallelPortTransmitter>(dos, pc, settings);
}

}  // namespace corvane
