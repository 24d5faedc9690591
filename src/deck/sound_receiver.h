// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/machine_time.h"
#include "platform/pc/pc_core.h"

namespace corvane::deck {

/// An infrared receiver module in front of the deck, lit by two LEDs that are wired in
/// anti-parallel across a sound output's left and right channels: it sees light whenever the
/// voltage between the channels is far from zero, either way round, and hands on a mark for as
/// long as the light keeps blinking, with gaps no longer than a receiver bridges (100 µs; a SIRC
/// space is six times that). Two channels that carry the same signal light neither LED.
///
/// It knows the frames only as numbers at a rate: a mark begins at the last quiet frame before
/// its first light and ends at the first quiet frame after its last, to within a frame. Frame 0
/// is machine time 0. The levels go to `line` as the virtual deck takes them (0xFF from a mark's
/// start, 0x00 from its end); the carrier is measured from the half-waves the marks hold.
class SoundReceiver {
 public:
  SoundReceiver(uint32_t rate, PortDevice& line, uint16_t port = 0);

  /// The next frames of the stream, interleaved left and right.
  void Take(std::span<const int16_t> interleaved);
  /// The stream has ended; a mark still lit ends here.
  void Finish();

  /// The light's carrier during the marks, in Hz: half-waves per second of mark, each LED
  /// lighting on its own; 0 before the first mark.
  double carrier_hz() const;
  int64_t marks() const { return marks_; }
  /// Frames taken so far.
  int64_t frames() const { return frame_; }
  /// Machine time of `frame`, rounded to the nearest unit.
  MachineTime TimeOfFrame(int64_t frame) const;

 private:
  void Frame(int32_t difference);
  void EndMark(int64_t end);

  uint32_t rate_;
  PortDevice& line_;
  uint16_t port_;
  int64_t bridge_;  ///< unlit frames that a mark holds through
  int64_t frame_ = 0;
  bool in_mark_ = false;
  int64_t last_quiet_ = -1;  ///< the last frame without sound
  int64_t last_lit_ = -1;
  int64_t mark_start_ = 0;
  int64_t end_candidate_ = -1;  ///< the first quiet frame after the last light, once seen
  int32_t last_sign_ = 0;
  int64_t half_waves_ = 0;
  int64_t mark_frames_ = 0;
  int64_t marks_ = 0;
};

}  // namespace corvane::deck
