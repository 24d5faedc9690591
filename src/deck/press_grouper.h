// SPDX-License-Identifier: MIT
#pragma once

#include "deck/deck_key.h"
#include "deck/deck_log.h"
#include "deck/sirc_receiver.h"
#include "deck/sirc_timing.h"

namespace corvane::deck {

/// One press of a deck key: the repetitions of its frame that followed each other within the
/// repeat gap. A remote sends three frames per press.
struct KeyPress {
  DeckKey key;
  int frames = 0;
  MachineTime start = 0;  ///< start of the first frame
  MachineTime end = 0;    ///< end of the last frame's last mark

  friend bool operator==(const KeyPress&, const KeyPress&) = default;
};

/// Takes the presses in the order they were made.
class PressSink {
 public:
  virtual ~PressSink() = default;
  virtual void OnPress(const KeyPress& press) = 0;
};

/// Groups frames into presses as the deck does. Its model: a frame of the same key that starts at
/// most the press gap (1.25 repeat gaps, 55 units, 33 ms, for the deck the DOS program was written
/// for) after the last mark of the frame before it ended continues the press (so two equal codes
/// sent without a pause between them are one press), a later one begins a new press, and so does a
/// frame of another key. A frame the receiver could not read never reaches the grouper: it neither
/// continues a press nor ends one, so a broken frame between two read ones of the same key leaves
/// two presses. A press is passed on when the next one begins or at Finish. Rejected frames become
/// warnings.
class PressGrouper final : public FrameSink {
 public:
  static constexpr int kDefaultGapUnits = kPressGapQuarters * kRepeatGapUnits / 4;

  PressGrouper(PressSink& sink, DeckLog& log, int gap_units = kDefaultGapUnits)
      : sink_(sink), log_(log), gap_(gap_units * kSircUnit) {}

  void OnFrame(const ReceivedFrame& frame) override;
  void OnRejected(MachineTime at, const std::string& reason) override;
  /// The deck's press gap from now on.
  void SetGap(int gap_units) { gap_ = gap_units * kSircUnit; }
  /// Passes on the press in hand.
  void Finish();
  /// Passes on the press in hand once no frame can continue it any more at `now`.
  void Settle(MachineTime now);

 private:
  bool Continues(const ReceivedFrame& frame) const;

  PressSink& sink_;
  DeckLog& log_;
  MachineTime gap_;
  KeyPress pending_;
};

}  // namespace corvane::deck
