// SPDX-License-Identifier: MIT
#include "platform/host/host_platform.h"

#include "platform/host/host_dos.h"
#include "platform/host/host_pc.h"
#include "platform/host/keyboard_terminal.h"
#include "platform/host/termination_signal.h"

namespace corvane {

HostPlatform::HostPlatform(std::vector<std::string> args)
    : HostPlatform(std::move(args), Options{}) {}

namespace {

/// The PC, whose tick thread keeps the handled signals blocked, so they reach the program's
/// thread and end its waits.
std::unique_ptr<HostPc> StartPc(const HostPlatform::Options& options) {
  SignalsBlocked blocked;
  return std::make_unique<HostPc>(options.timer_ticks, *options.notices, options.on_play);
}

/// A transmitter with a clock of its own: while it is open, the program's waits are its.
class ClockedTransmitter final : public PulseTransmitter {
 public:
  ClockedTransmitter(std::unique_ptr<PulseTransmitter> inner, LineClock& clock, HostDos& dos)
      : inner_(std::move(inner)), dos_(dos) {
    dos_.SetLineClock(&clock);
  }
  ~ClockedTransmitter() override { dos_.SetLineClock(nullptr); }

  void Send(std::span<const uint32_t> durations, uint32_t space_after) override {
    inner_->Send(durations, space_after);
  }
  std::string Description() const override { return inner_->Description(); }
  LineClock* line_clock() override { return inner_->line_clock(); }

 private:
  std::unique_ptr<PulseTransmitter> inner_;
  HostDos& dos_;
};

std::unique_ptr<KeyboardTerminal> UsersTerminal(const HostPlatform::Options& options) {
  if (options.input_fd != HostPlatform::kUsersTerminal) return nullptr;
  return std::make_unique<KeyboardTerminal>(*options.notices);
}

}  // namespace

HostPlatform::HostPlatform(std::vector<std::string> args, Options options)
    : terminal_(UsersTerminal(options)),
      pc_(StartPc(options)),
      dos_(std::make_unique<HostDos>(std::move(args),
                                     terminal_ ? terminal_->fd() : options.input_fd,
                                     options.output_fd, options.files)) {
  pc_->SetFallbackDevice(options.port_device);
  if (!options.transmitters) return;
  pc_->SetTransmitterOpener([notices = options.notices, open = options.transmitters,
                             dos = dos_.get()](const TransmitterRequest& request) {
    std::unique_ptr<PulseTransmitter> transmitter = open(request, *notices);
    if (LineClock* clock = transmitter ? transmitter->line_clock() : nullptr) {
      return std::unique_ptr<PulseTransmitter>(
          std::make_unique<ClockedTransmitter>(std::move(transmitter), *clock, *dos));
    }
    return transmitter;
  });
}

HostPlatform::~HostPlatform() = default;

Dos& HostPlatform::dos() {
  return *dos_;
}
Pc& HostPlatform::pc() {
  return *pc_;
}
PcCore& HostPlatform::core() {
  return *pc_;
}

}  // namespace corvane
