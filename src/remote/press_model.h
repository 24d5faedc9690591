// SPDX-License-Identifier: MIT
#pragma once

#include "remote/frame_builder.h"

namespace corvane {

// How a deck turns the frames it reads into key presses: the model that the player's cuts and
// the line judge rest on. (The virtual deck, an independent oracle, holds the same model in its
// own code; corvane(1) and the README say it in words.) The deck the DOS program was written for
// is the default; a deck profile gives another deck's numbers.
//
// - `frames` frames of one key that the deck reads in a row make a press (one for the default
//   deck): the key acts as soon as the last of them has ended.
// - A read frame of the same key continues the press (the key held) when it starts at most
//   `gap_units` after the end of the last mark of the read frame before it (for the default deck
//   1.25 repeat gaps, 55 units, 33 ms). A later one begins a new press, and so does a frame of
//   any other key; frames that began a press and are too few to make it are lost.
// - A frame the deck cannot read is nothing to it: it neither continues a press nor ends one.
//   So a broken frame between two read frames of the same key leaves them two presses, the key
//   twice, for the gap between them is then more than two frames long.
// - Frames of another device (another address, or a 20-bit frame without the keyboard tail) are
//   nothing to the deck either.

/// Read frames that make one press.
inline constexpr int kFramesForPress = 1;
/// From the end of a frame's last mark to the start of its repetition, as sent.
inline constexpr int kRepeatGapUnits = kSpaceUnits + kGapUnits;
/// The longest gap, in quarters of the repeat gap, after which a read frame of the same key still
/// continues the press (5: 1.25 repeat gaps).
inline constexpr int kPressGapQuarters = 5;

/// What makes a press for one deck.
struct PressModel {
  /// Read frames of one key in a row that make a press, 1 to kMaxFramesForPress.
  int frames = kFramesForPress;
  /// The longest gap, in units, from the end of a read frame's last mark to the start of the next
  /// read frame of the same key that still continues the press.
  int gap_units = kPressGapQuarters * kRepeatGapUnits / 4;

  friend bool operator==(const PressModel&, const PressModel&) = default;
};

/// The most frames a deck may need for a press.
inline constexpr int kMaxFramesForPress = 5;
static_assert(kPressGapQuarters * kRepeatGapUnits % 4 == 0, "the default gap is whole units");

}  // namespace corvane
