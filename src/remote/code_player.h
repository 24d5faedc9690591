// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <vector>

#include "platform/pc.h"

namespace corvane {

/// Plays samples on the parallel port's data lines, one per tick of the system timer, which it
/// reprograms to tick every 600.08 µs for the length of a play. One player serves the whole run.
/// The foreground (PlaySamples) and the tick handler (PlayerTick) share only the remaining count.
class CodePlayer {
 public:
  /// Timer channel 0 reload during a play: 1,193,182 Hz / 716 is one tick per 600.08 µs, the
  /// unit of every frame.
  static constexpr uint16_t SampleDivisor = 716;
  /// Written back after every play; the timer counts 0 as 65536, the standard 18.2 Hz rate.
  static constexpr uint16_t kStandardDivisor = 0;
  /// Channel 0, low byte then high byte, mode 3, binary count.
  static constexpr uint8_t kTimerControl = 0x36;
  /// Black on red, for the top-left screen cell that shows each sample.
  static constexpr uint8_t kIndicatorAttribute = 0x40;
  /// A play that sees no tick handled for this long gives up: the timer stopped.
  static constexpr std::chrono::milliseconds kTickTimeout{1000};

  /// `port` is the I/O address of the port's data register (the PortLPT setting): it is read
  /// anew for every play, so it must outlive the player.
  CodePlayer(Pc& pc, const uint16_t& port);
  CodePlayer(Pc& pc, const uint16_t&& port) = delete;
  CodePlayer(const CodePlayer&) = delete;
  CodePlayer& operator=(const CodePlayer&) = delete;

  /// Writes `count` samples to the port at `port` (read anew for every play), sample k at the
  /// k-th tick after the play starts. Returns once the last one is out, with the timer back at
  /// the standard rate and vector 8 back as it was found. A count of 0 touches nothing. When the
  /// ticks stop, throws RunTimeError (kTimerStopped) after putting back the timer and vector 8
  /// and setting the lines to 0x00; they are put back likewise on any other way out.
  void PlaySamples(const uint8_t* samples, uint16_t count);

  /// The vector-8 handler while a play runs; `context` is the player. Writes the next sample
  /// (0x00 once none remains) and acknowledges the tick.
  static void PlayerTick(void* context);

  /// The times at which the last play changed the line between mark and space, as the platform
  /// measured them, oldest first: the first begins the first start mark.
  const std::vector<MachineTime>& line_changes() const { return changes_; }

 private:
  class TimerTakeover;

  void Tick();
  void WriteTimerDivisor(uint16_t divisor);
  void WaitForEnd();
  void KeepLevelChanges(const std::vector<LineChange>& changes);

  Pc& pc_;
  const uint16_t& port_address_;
  /// The port of the play in progress.
  uint16_t port_ = 0;
  const uint8_t* position_ = nullptr;
  /// Stored by the foreground only while 0 (release, after position_), by the handler only while
  /// not 0 (release, after its use of position_); read with acquire order.
  std::atomic<uint16_t> remaining_{0};
  std::vector<MachineTime> changes_;
};

}  // namespace corvane
