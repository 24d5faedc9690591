// SPDX-License-Identifier: MIT
#include "platform/pc/pc_core.h"

#include <utility>

#include "platform/program_exit.h"

namespace corvane {

PcCore::PcCore(std::function<MachineTime()> now, std::unique_ptr<CoreLock> lock)
    : now_(std::move(now)), mutex_(std::move(lock)) {
  vectors_[kTimerVector] = bios_timer_vector();
}

InterruptVector PcCore::bios_timer_vector() {
  return {&PcCore::BiosTimerTick, this};
}

void PcCore::BiosTimerTick(void* context) {
  auto* core = static_cast<PcCore*>(context);
  {
    std::lock_guard lock(core->mutex_);
    ++core->bios_ticks_;
  }
  core->Out(kInterruptControllerPort, kEndOfInterrupt);
}

void PcCore::Out(uint16_t port, uint8_t value) {
  const MachineTime when = now_();
  PortDevice* device = nullptr;
  {
    std::unique_lock lock(mutex_);
    if (observer_) observer_->Write(port, value, when);
    switch (port) {
      case kTimerControlPort:
        timer_.WriteControl(value);
        return;
      case kTimerChannel0Port: {
        const uint64_t generation = timer_.generation();
        timer_.WriteCounter(value, when);
        if (timer_.generation() == generation) return;
        lock.unlock();
        TimerReloaded();
        return;
      }
      case kInterruptControllerPort:
        if (value == kEndOfInterrupt) {
          pic_.EndOfInterrupt();
          DeliverLocked(lock);
        }
        return;
      default:
        break;
    }
    const auto it = devices_.find(port);
    device = it != devices_.end() ? it->second : fallback_;
  }
  if (device) device->Write(port, value, when);
  RecordLine(value);
}

void PcCore::RecordLine(uint8_t value) {
  const MachineTime done = now_();
  std::lock_guard lock(mutex_);
  if (value == line_level_) return;
  line_level_ = value;
  line_changed_ = done;
}

MachineTime PcCore::LastLineChange() {
  std::lock_guard lock(mutex_);
  return line_changed_;
}

InterruptVector PcCore::GetVector(uint8_t number) {
  std::lock_guard lock(mutex_);
  return vectors_[number];
}

void PcCore::SetVector(uint8_t number, InterruptVector vector) {
  std::lock_guard lock(mutex_);
  vectors_[number] = vector;
}

void PcCore::DisableInterrupts() {
  std::unique_lock lock(mutex_);
  // One processor: the program cannot run while a handler does, so wait for it to return.
  if (std::this_thread::get_id() != handler_thread_) {
    idle_cv_.wait(lock, [this] { return !in_handler_; });
  }
  interrupts_enabled_ = false;
}

void PcCore::EnableInterrupts() {
  std::unique_lock lock(mutex_);
  interrupts_enabled_ = true;
  DeliverLocked(lock);
}

void PcCore::PokeScreen(uint16_t offset, uint8_t value) {
  if (offset >= kScreenBytes) return;
  std::lock_guard lock(mutex_);
  screen_[offset] = value;
}

void PcCore::RaiseTimerIrq() {
  std::unique_lock lock(mutex_);
  pic_.Raise();
  DeliverLocked(lock);
}

void PcCore::DeliverLocked(std::unique_lock<Guard>& lock) {
  // A request accepted while a handler runs (its end of interrupt came first) is delivered when
  // that handler returns, by the loop of the delivery already in progress.
  while (!in_handler_ && interrupts_enabled_ && pic_.Accept()) {
    const InterruptVector vector = vectors_[kTimerVector];
    in_handler_ = true;
    handler_thread_ = std::this_thread::get_id();
    lock.unlock();
    if (vector.routine) vector.routine(vector.context);
    lock.lock();
    in_handler_ = false;
    handler_thread_ = {};
    ++handled_;
    if (!zero_watch_ || zero_watch_->load(std::memory_order_acquire) == 0) {
      handled_cv_.notify_all();
    }
    idle_cv_.notify_all();
  }
}

void PcCore::AttachDevice(uint16_t port, PortDevice* device) {
  std::lock_guard lock(mutex_);
  if (device) {
    devices_[port] = device;
  } else {
    devices_.erase(port);
  }
}

void PcCore::SetFallbackDevice(PortDevice* fallback) {
  std::lock_guard lock(mutex_);
  fallback_ = fallback;
}

void PcCore::SetObserver(PortDevice* observer) {
  std::lock_guard lock(mutex_);
  observer_ = observer;
}

void PcCore::SetTransmitterOpener(TransmitterOpener opener) {
  transmitter_opener_ = std::move(opener);
}

std::unique_ptr<PulseTransmitter> PcCore::OpenTransmitter(const TransmitterRequest& request) {
  std::unique_ptr<PulseTransmitter> transmitter;
  if (transmitter_opener_) transmitter = transmitter_opener_(request);
  if (!transmitter) {
    throw RunTimeError{Fault::kNoTransmitter,
                       "cannot open " + TransmitterName(request.choice) + ": this PC has none"};
  }
  return transmitter;
}

uint64_t PcCore::handled_interrupts() const {
  std::lock_guard lock(mutex_);
  return handled_;
}

uint64_t PcCore::bios_ticks() const {
  std::lock_guard lock(mutex_);
  return bios_ticks_;
}

uint8_t PcCore::screen(uint16_t offset) const {
  std::lock_guard lock(mutex_);
  return offset < kScreenBytes ? screen_[offset] : 0;
}

bool PcCore::interrupts_enabled() const {
  std::lock_guard lock(mutex_);
  return interrupts_enabled_;
}

bool PcCore::irq_requested() const {
  std::lock_guard lock(mutex_);
  return pic_.requested();
}

PcCore::TimerState PcCore::timer_state() const {
  std::lock_guard lock(mutex_);
  return {timer_.divisor(), timer_.period_start(), timer_.period(), timer_.generation()};
}

MachineTime PcCore::NextTickAfter(MachineTime t) const {
  std::lock_guard lock(mutex_);
  return timer_.NextTickAfter(t);
}

uint64_t PcCore::WaitForHandled(uint64_t seen, std::chrono::steady_clock::time_point deadline) {
  std::unique_lock lock(mutex_);
  handled_cv_.wait_until(lock, deadline, [&] { return handled_ > seen; });
  return handled_;
}

bool PcCore::WaitForZero(const std::atomic<uint16_t>& count, std::chrono::milliseconds limit) {
  const auto zero = [&] { return count.load(std::memory_order_acquire) == 0; };
  std::unique_lock lock(mutex_);
  zero_watch_ = &count;
  bool ticking = true;
  while (ticking && !zero()) {
    const uint64_t seen = handled_;
    handled_cv_.wait_for(lock, limit, zero);
    ticking = zero() || handled_ > seen;
  }
  zero_watch_ = nullptr;
  return ticking;
}

}  // namespace corvane
