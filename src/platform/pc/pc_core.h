// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/machine_time.h"
#include "platform/pc.h"
#include "platform/pc/core_lock.h"
#include "platform/pc/interrupt_controller.h"
#include "platform/pc/interval_timer.h"

namespace corvane {

/// Something on the I/O bus that takes port writes: the parallel port on the host, the virtual
/// deck or a recorder in the simulation.
class PortDevice {
 public:
  virtual ~PortDevice() = default;
  virtual void Write(uint16_t port, uint8_t value, MachineTime when) = 0;
};

/// The PC that both platforms share: the I/O bus with the interval timer, the interrupt
/// controller and the devices on it, the interrupt vector table with the BIOS's own timer handler,
/// the interrupt flag and the colour text screen. A platform supplies the time (`now`) and raises
/// the timer's ticks; the core delivers them to the handler in vector 8. Made for a tick thread,
/// it is safe to use from the program's thread and that thread at once; handlers run without the
/// core's lock held, and never two at a time.
class PcCore : public Pc {
 public:
  static constexpr size_t kScreenBytes = 80 * 25 * 2;

  /// `lock` guards the core when a tick thread calls in beside the program's thread (the host);
  /// without one the core takes no lock, for a PC that only the program's thread touches (the
  /// simulation, which raises the ticks from inside the program's waits).
  PcCore(std::function<MachineTime()> now, std::unique_ptr<CoreLock> lock);

  void Out(uint16_t port, uint8_t value) override;
  InterruptVector GetVector(uint8_t number) override;
  void SetVector(uint8_t number, InterruptVector vector) override;
  void DisableInterrupts() override;
  void EnableInterrupts() override;
  void PokeScreen(uint16_t offset, uint8_t value) override;
  MachineTime LastLineChange() override;
  // Halt and IoDelay belong to the platform.
  /// Opens through the platform's opener; without one, or when it has none of the row, there is
  /// no transmitter to have.
  std::unique_ptr<PulseTransmitter> OpenTransmitter(const TransmitterRequest& request) override;

  /// A tick of the interval timer: IRQ 0 is raised and delivered when it may be.
  void RaiseTimerIrq();

  /// `device` takes the writes to `port` (nullptr detaches); `fallback` takes the writes to every
  /// port that has no device and is not the timer's or the interrupt controller's.
  void AttachDevice(uint16_t port, PortDevice* device);
  void SetFallbackDevice(PortDevice* fallback);
  /// Sees every port write, system ports included, before it takes effect.
  void SetObserver(PortDevice* observer);
  /// How the platform opens its pulse transmitters (Pc::OpenTransmitter): the transmitter of the
  /// request, or nullptr when the platform has none of its row.
  using TransmitterOpener =
      std::function<std::unique_ptr<PulseTransmitter>(const TransmitterRequest& request)>;
  void SetTransmitterOpener(TransmitterOpener opener);

  /// Handlers run to completion so far.
  uint64_t handled_interrupts() const;
  /// Time-of-day ticks counted by the BIOS's timer handler.
  uint64_t bios_ticks() const;
  /// The BIOS's timer handler, installed in vector 8 at start.
  InterruptVector bios_timer_vector();
  uint8_t screen(uint16_t offset) const;
  bool interrupts_enabled() const;
  bool irq_requested() const;
  /// The timer's divisor, period start and generation, read together.
  struct TimerState {
    uint32_t divisor;
    MachineTime period_start;
    MachineTime period;
    uint64_t generation;
  };
  TimerState timer_state() const;
  MachineTime NextTickAfter(MachineTime t) const;

  /// Blocks until more than `seen` handlers have run or `deadline` passes (host use); returns the
  /// count then.
  uint64_t WaitForHandled(uint64_t seen, std::chrono::steady_clock::time_point deadline);
  /// Blocks until `count` is 0, woken only by the handler after which it is (host use); false
  /// when no handler ran within `limit` while it was not.
  bool WaitForZero(const std::atomic<uint16_t>& count, std::chrono::milliseconds limit);

 protected:
  MachineTime now() const { return now_(); }
  /// Called after a port write that started a new timer period, on the writer's thread and
  /// without the core's lock held, so a platform that sleeps towards the next tick can wake up.
  virtual void TimerReloaded() {}

 private:
  static void BiosTimerTick(void* context);
  /// The core's lock, or no lock at all; Lockable, for std::unique_lock and
  /// std::condition_variable_any.
  class Guard {
   public:
    explicit Guard(std::unique_ptr<CoreLock> lock) : lock_(std::move(lock)) {}
    void lock() {
      if (lock_) lock_->lock();
    }
    bool try_lock() { return !lock_ || lock_->try_lock(); }
    void unlock() {
      if (lock_) lock_->unlock();
    }

   private:
    std::unique_ptr<CoreLock> lock_;
  };

  void DeliverLocked(std::unique_lock<Guard>& lock);
  /// Notes the data lines' new byte, timed after the device took it.
  void RecordLine(uint8_t value);

  std::function<MachineTime()> now_;
  mutable Guard mutex_;
  std::condition_variable_any handled_cv_;
  std::condition_variable_any idle_cv_;
  IntervalTimer timer_;
  InterruptController pic_;
  std::array<InterruptVector, 256> vectors_{};
  std::array<uint8_t, kScreenBytes> screen_{};
  std::map<uint16_t, PortDevice*> devices_;
  PortDevice* fallback_ = nullptr;
  PortDevice* observer_ = nullptr;
  /// While set, a handler wakes the waiters only once this is 0.
  const std::atomic<uint16_t>* zero_watch_ = nullptr;
  TransmitterOpener transmitter_opener_;
  bool interrupts_enabled_ = true;
  bool in_handler_ = false;
  std::thread::id handler_thread_;
  uint64_t handled_ = 0;
  uint64_t bios_ticks_ = 0;
  uint8_t line_level_ = 0;
  MachineTime line_changed_ = 0;
};

}  // namespace corvane
