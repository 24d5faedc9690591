// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <vector>

#include "platform/pc.h"
#include "remote/code_guard.h"
#include "remote/line_judge.h"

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
  ///
  /// With a `guard` (of the code whose sequence `samples` is), the handler tells it of every
  /// level change as it goes out, and where the guard says so it puts the line at rest at once
  /// and goes on with the sample the guard names, skipping those between: a play cut at its
  /// damage. The guard must outlive the play.
  void PlaySamples(const uint8_t* samples, uint16_t count, CodeGuard* guard = nullptr);

  /// The vector-8 handler while a play runs; `context` is the player. Writes the next sample
  /// (0x00 once none remains) and acknowledges the tick.
  static void PlayerTick(void* context);

  /// The changes the last play made to the line between mark and space, with the times the
  /// platform measured, oldest first: the first begins the first start mark.
  const std::vector<PlayedChange>& line_changes() const { return changes_; }

 private:
  class TimerTakeover;

  void Tick();
  /// Notes the sample just written when it changed the line, and asks the guard about it; the
  /// remaining count from here (`remaining`, or less after a cut).
  uint16_t Follow(uint8_t sample, uint16_t remaining);
  void Note(const PlayedChange& change);
  void WriteTimerDivisor(uint16_t divisor);
  void WaitForEnd();

  Pc& pc_;
  const uint16_t& port_address_;
  /// The port of the play in progress.
  uint16_t port_ = 0;
  const uint8_t* position_ = nullptr;
  /// Stored by the foreground only while 0 (release, after position_), by the handler only while
  /// not 0 (release, after its use of position_); read with acquire order.
  std::atomic<uint16_t> remaining_{0};
  // The play in progress, for the handler: its samples, its guard, the line's level, the writes
  // so far. Read by the foreground only once the play is over.
  const uint8_t* samples_ = nullptr;
  uint16_t count_ = 0;
  CodeGuard* guard_ = nullptr;
  bool mark_ = false;
  uint16_t writes_ = 0;
  /// Room for every change of the play is taken before it starts: the handler allocates nothing.
  std::vector<PlayedChange> changes_;
};

}  // namespace corvane
