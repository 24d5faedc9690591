// SPDX-License-Identifier: MIT
#include "platform/host/host_pc.h"

#include <memory>

#include "platform/host/inheriting_mutex.h"
#include "platform/host/job_control.h"

namespace corvane {

HostPc::HostPc(bool ticking, std::ostream& notices, PlayTiming::Listener on_play)
    : PcCore([this] { return clock_.Now(); }, std::make_unique<InheritingMutex>()) {
  if (!ticking) return;
  ticks_ = std::make_unique<TickThread>(*this, clock_, notices, std::move(on_play));
  SetObserver(&ticks_->port_observer());
}

HostPc::~HostPc() {
  SetObserver(nullptr);
  ticks_.reset();
}

bool HostPc::Halt(std::chrono::milliseconds limit) {
  const uint64_t seen = handled_interrupts();
  for (;;) {
    const uint64_t continues = JobControl::Continues();
    if (WaitForHandled(seen, std::chrono::steady_clock::now() + limit) > seen) return true;
    // The process was stopped (SIGSTOP) during the wait: that time is not the timer's fault.
    if (JobControl::Continues() == continues) return false;
  }
}

void HostPc::TimerReloaded() {
  if (ticks_) ticks_->Reload();
}

}  // namespace corvane
