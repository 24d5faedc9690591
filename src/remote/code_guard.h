// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/machine_time.h"
#include "remote/frame_builder.h"
#include "remote/press_model.h"

namespace corvane {

/// Watches one code go out, level change by level change, from the times the platform measured
/// them, and says where to skip the rest of a frame or of the whole code, so that a stall never
/// makes the deck take the key twice (the deck model of press_model.h).
///
/// A frame is clean when every piece of it lasts its length within StrictestMargin, so that
/// every judging receiver reads it. Once the deck's frames per press have gone out clean, in a
/// row, the deck has
/// its press, and from then on a damaged piece ends the code: the line rests from there as after
/// the code's last frame, and no further frame goes out (one could only start a second press).
/// A gap that the deck would take for a new press ends it likewise. Before the press is made, a
/// piece damaged inside a frame ends that frame alone: the line rests as after a whole frame,
/// which no receiver can take for any code, and the next frame goes out after it; a frame whose
/// last mark alone came out damaged is complete all the same, and the next frame follows it as
/// planned, continuing the press for a receiver that read it and making it for one that did not.
/// When the frames left after a damaged one are too few to make a press, the code ends there, for
/// the sender to send it again whole.
///
/// Built in the foreground; Begin and Changed run in the tick handler and allocate nothing.
class CodeGuard {
 public:
  /// For a code of `bits` ('0' a zero bit, any other a one bit) sent with `frames` frames, as
  /// BuildSampleSequence plays it, to a deck that takes a press as `press` says.
  explicit CodeGuard(std::string_view bits, int frames = kFrameRepetitions, PressModel press = {});

  /// A play of the code begins.
  void Begin();
  /// Where a play goes on after a level change.
  struct Next {
    /// The sample to go on with.
    uint16_t sample;
    /// The rest of a frame, or of the code, is skipped: the caller puts the line at rest at once.
    /// (The rest after a frame may begin at `sample + 1`: a frame's last mark, a zero, is one
    /// sample long, and a cut as it begins must still end it.)
    bool rest;

    friend bool operator==(const Next&, const Next&) = default;
  };
  /// The line changed its level with sample `sample` of the sequence (counting from 0), at `t`.
  /// Returns where to go on: with `sample + 1`, or, at rest, with the first sample of the rest
  /// after a frame when the rest of that frame, or of the code, is to be skipped.
  Next Changed(uint16_t sample, MachineTime t);

  /// Whether the deck has its press from the play so far.
  bool pressed() const { return clean_frames_ >= press_.frames; }

 private:
  enum class Kind : uint8_t {
    kFirst,      ///< begins the first frame's start mark
    kNextFrame,  ///< begins a later frame's start mark, ending the rest after the frame before
    kInFrame,    ///< ends a piece inside a frame
    kLastMark,   ///< ends a frame's last mark
  };
  /// A level change of the code as planned, and how long the piece it ends may last.
  struct Edge {
    uint16_t sample;
    Kind kind;
    uint8_t frame;
    MachineTime shortest;
    MachineTime longest;
  };

  Next SkipFrame(int frame);
  Next SkipCode();

  /// Whether the frames from `frame` on are too few to make a press on their own.
  bool TooFewFrom(int frame) const { return frames_ - frame < press_.frames; }

  PressModel press_;
  int frames_ = kFrameRepetitions;
  std::vector<Edge> edges_;
  /// The first sample of each frame's rest: the space after its last mark.
  std::array<uint16_t, kMaxFrameRepetitions> rests_{};
  size_t changes_per_frame_ = 0;
  size_t next_ = 0;
  MachineTime last_ = 0;
  int clean_frames_ = 0;
};

}  // namespace corvane
