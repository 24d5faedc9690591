// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/machine_time.h"

namespace corvane {

/// How the ticks of one play (one stretch of the timer at a short period) came.
struct PlayRecord {
  int ordinal = 0;  ///< 1 for the first play of the run
  /// The code's bits, read back from the samples written: those of the first frame of 12, 15 or
  /// 20 bits (one the player cut short does not count); empty if none.
  std::string bits;
  /// Every tick of the play, from its deadline to the moment its handler began.
  std::vector<int64_t> tick_late_ns;
  /// The latest level change of the play, measured against the code's own schedule: a tick that
  /// came so late that it swallowed the next one shifts every later sample by a period.
  int64_t worst_edge_late_ns = 0;
};

/// The lateness bookkeeping of the tick thread, for a benchmark: how late each tick's handler
/// began and how late the play's level changes came against the code's own schedule. (What a
/// late change did to the code is the player's to judge, from the line's measured changes.) Pure:
/// it is told the times, it reads no clock.
class PlayTiming {
 public:
  /// Takes each finished play.
  using Listener = std::function<void(const PlayRecord&)>;

  explicit PlayTiming(Listener listener = {});

  /// A play starts: the timer ticks every `period` from now on.
  void Begin(MachineTime period);
  /// A tick of the play: its deadline, when its handler began, and the value the handler put on
  /// the data lines, if it put one. Deadlines grow; a gap of more than a period means the ticks
  /// between merged into this one.
  void Tick(MachineTime deadline, MachineTime ran, std::optional<uint8_t> written);
  /// The play is over: passes it on and forgets it. Nothing when none was begun.
  void End();
  bool playing() const { return playing_; }

 private:
  void Level(bool mark, int64_t late_ns);
  void CloseRun();

  Listener listener_;
  bool playing_ = false;
  int plays_ = 0;
  PlayRecord record_;
  MachineTime period_ = 0;
  MachineTime last_deadline_ = 0;
  /// Periods lost to merged ticks since the play's first level change.
  int64_t slipped_ = 0;
  bool edges_seen_ = false;
  // The run of equal samples in hand, and how far reading the first frame's bits got.
  bool level_ = false;
  int run_ = 0;
  enum class Frame { kSeekStart, kBits, kDone } frame_ = Frame::kSeekStart;
};

}  // namespace corvane
