// SPDX-License-Identifier: MIT
#include "remote/transmitter.h"

#include <optional>

#include "platform/program_exit.h"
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
  void SendShaped(std::string_view code, const CodeShape& shape) override {
    sender_.SendShaped(code, shape);
  }
  const CodeDamage* damage() const override { return sender_.damage(); }

 private:
  // Declared before sender_, whose constructor is given it: members are built in declaration order
  // and destroyed in reverse, so the player is there for the sender's whole life.
  CodePlayer player_;
  RemoteSender sender_;
};

}  // namespace

std::unique_ptr<CodeOutput> MakeTransmitter(Dos& dos, Pc& pc, const TransmitterSettings& settings) {
  const TransmitterChoice& choice = settings.Transmitter;
  // There is no default case, so a kind added without a case of its own would leave the switch and
  // give the caller a null pointer.
  switch (choice.row->kind) {
    case TransmitterKind::kPort:
      return std::make_unique<ParallelPortTransmitter>(dos, pc, settings);
    case TransmitterKind::kPulses:
      try {
        // OpenTransmitter runs first, as an argument, so when it throws no PulseSender has been
        // made.
        return std::make_unique<PulseSender>(dos, settings.CommandDelay,
                                             pc.OpenTransmitter(TransmitterRequestOf(settings)));
      } catch (const RunTimeError&) {
        // An opening that a Ctrl-C or a termination cut short ends the run as they do.
        dos.Delay(0);
        // Reached only when the delay returns; the caller then gets the original error unchanged.
        throw;
      }
  }
  return nullptr;  // every kind is handled above
}

TransmitterRequest TransmitterRequestOf(const TransmitterSettings& settings) {
  // The values are matched by position, so their order must follow TransmitterRequest. MqttTls
  // turns TLS on only at exactly 1: 0 and 2 both give false.
  return {settings.Transmitter,  settings.IrCarrier,       settings.BroadlinkDiscovery,
          settings.TasmotaUser,  settings.TasmotaPassword, settings.MqttUser,
          settings.MqttPassword, settings.MqttTls == 1};
}

std::string TransmitterDescription(const TransmitterSettings& settings) {
  const TransmitterChoice& choice = settings.Transmitter;
  if (choice.row->kind == TransmitterKind::kPort) return "";
  std::string description = TransmitterName(choice);
  // With a device chosen, the search address plays no part and is left out.
  if (choice.device.empty() && choice.row->id == TransmitterId::kBroadlink) {
    description += " that answers at " + settings.BroadlinkDiscovery;
  }
  return description;
}

}  // namespace corvane
