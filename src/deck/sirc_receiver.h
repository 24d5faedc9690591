// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "deck/deck_key.h"
#include "platform/machine_time.h"

namespace corvane::deck {

/// One well-formed frame: its key, when its start mark began and when its last mark ended.
struct ReceivedFrame {
  DeckKey key;
  MachineTime start;
  MachineTime end;

  friend bool operator==(const ReceivedFrame&, const ReceivedFrame&) = default;
};

/// Takes the receiver's frames, in the order they ended, and the frames it threw away.
class FrameSink {
 public:
  virtual ~FrameSink() = default;
  virtual void OnFrame(const ReceivedFrame& frame) = 0;
  /// `reason` says why, for a warning; `at` is the time the frame was given up.
  virtual void OnRejected(MachineTime at, const std::string& reason) = 0;
};

/// Decodes SIRC frames from the line's level over time, as the deck's receiver does: a start mark
/// of 4 units, per bit a mark of 1 (zero) or 2 (one) units and a space of 1 unit, LSB first; a
/// space of more than 6 units ends the frame. Every duration is taken within a quarter of its
/// nominal length; anything else resets the decoder and counts as one damaged frame. 12-bit
/// frames carry 7 command bits and the deck's address (15 unless told otherwise); 20-bit frames
/// carry a character and the keyboard tail. Frames of another address or tail are foreign: counted
/// and rejected.
class SircReceiver {
 public:
  explicit SircReceiver(FrameSink& sink, unsigned address = 15) : sink_(sink), address_(address) {}

  /// The address of the deck's fixed keys from now on.
  void SetAddress(unsigned address) { address_ = address; }
  /// The line is at `mark` from `t` on; repeating the present level is no change. Times never go
  /// back.
  void Level(bool mark, MachineTime t);
  /// The line stays as it is from `t` on: a frame in its final space is closed, one cut off in a
  /// mark is damaged.
  void Finish(MachineTime t);

  int damaged_frames() const { return damaged_; }
  int foreign_frames() const { return foreign_; }

 private:
  enum class State { kIdle, kStartMark, kSpace, kBitMark, kSkipping };

  void CloseOnLongSpace(MachineTime t);
  void Edge(MachineTime length, MachineTime t);
  void AddBit(MachineTime length, MachineTime t);
  void EndFrame(MachineTime t);
  void Damage(MachineTime t, const std::string& reason);
  void Foreign(MachineTime t, const std::string& reason);

  FrameSink& sink_;
  unsigned address_;
  State state_ = State::kIdle;
  bool mark_ = false;
  MachineTime since_ = 0;
  MachineTime start_ = 0;
  MachineTime last_mark_end_ = 0;
  std::string bits_;
  int damaged_ = 0;
  int foreign_ = 0;
};

}  // namespace corvane::deck
