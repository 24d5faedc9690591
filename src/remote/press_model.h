// SPDX-License-Identifier: MIT
#pragma once

#include "remote/frame_builder.h"

namespace corvane {

// How a deck turns the frames it reads into key presses: the model that the player's cuts and
// the line judge rest on. (The virtual deck, an independent oracle, holds the same model in its
// own code; corvane(1) and the README say it in words.)
//
// - One frame that the deck reads makes a press: the key acts as soon as that frame has ended.
// - A read frame of the same key continues the press (the key held) when it starts at most
//   1.25 repeat gaps (55 units, 33 ms) after the end of the last mark of the read frame before
//   it. A later one is a new press, and so is a frame of any other key.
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

}  // namespace corvane
