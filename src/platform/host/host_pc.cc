#include "platform/host/host_pc.h"

namespace corvane {

HostPc::HostPc()
    : PcCore([this] { return clock_.Now(); }),
      ticks_(std::make_unique<TickThread>(*this, clock_)) {}

HostPc::~HostPc() {
  ticks_.reset();
}

bool HostPc::Halt(std::chrono::milliseconds limit) {
  const uint64_t seen = handled_interrupts();
  return WaitForHandled(seen, std::chrono::steady_clock::now() + limit) > seen;
}

void HostPc::TimerReloaded() {
  ticks_->Reload();
}

}  // namespace corvane
