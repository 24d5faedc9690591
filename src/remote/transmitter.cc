// SPDX-License-Identifier: MIT
#include "remote/transmitter.h"

#include "remote/code_player.h"
#include "remote/pulse_sender.h"
#include "remote/remote_sender.h"

namespace corvane {
namespace {

/// The parallel port: the timed player and the sender in front of it, owned together.
class ParallelPortTransmitter final : public CodeOutput {
 public:
  ParallelPortTransmitter(Dos& dos, Pc& pc, const TransmitterSettings& settings)
      : player_(pc, settings.PortLPT), sender_(dos, settings.CommandDelay, player_) {}

  void SendCode(std::string_view code) override { sender_.SendCode(code); }
  const CodeDamage* damage() const override { return sender_.damage(); }

 private:
  CodePlayer player_;
  RemoteSender sender_;
};

}  // namespace

std::unique_ptr<CodeOutput> MakeTransmitter(Dos& dos, Pc& pc, const TransmitterSettings& settings) {
  if (settings.Transmitter == kParallelPortTransmitter) {
    return std::make_unique<ParallelPortTransmitter>(dos, pc, settings);
  }
  return std::make_unique<PulseSender>(
      dos, settings.CommandDelay, pc.OpenTransmitter(InfraredDevice(settings), settings.IrCarrier));
}

std::string InfraredDevice(const TransmitterSettings& settings) {
  return settings.Transmitter == kLircTransmitter ? "/dev/lirc0" : settings.Transmitter;
}

}  // namespace corvane
