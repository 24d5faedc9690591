// SPDX-License-Identifier: MIT
#pragma once

#include "deck/deck_key.h"
#include "deck/deck_log.h"
#include "deck/sirc_receiver.h"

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

/// Groups frames into presses as the deck does: a frame of the same key whose start follows the
/// previous frame's last mark by the repeat gap of 44 units (within a quarter) continues the
/// press, so two equal codes sent without a pause between them are one press. A press is passed
/// on when the next one begins or at Finish; one of fewer than three frames is warned about (a
/// real deck may miss it). Rejected frames become warnings.
class PressGrouper final : public FrameSink {
 public:
  PressGrouper(PressSink& sink, DeckLog& log) : sink_(sink), log_(log) {}

  void OnFrame(const ReceivedFrame& frame) override;
  void OnRejected(MachineTime at, const std::string& reason) override;
  /// Passes on the press in hand.
  void Finish();

 private:
  bool Continues(const ReceivedFrame& frame) const;

  PressSink& sink_;
  DeckLog& log_;
  KeyPress pending_;
};

}  // namespace corvane::deck
