// SPDX-License-Identifier: MIT
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "deck/deck_log.h"
#include "deck/deck_model.h"
#include "deck/deck_profile.h"
#include "deck/press_grouper.h"
#include "deck/sirc_receiver.h"
#include "platform/pc/pc_core.h"

namespace corvane::deck {

/// A MiniDisc deck on the parallel port's data register: any non-zero value is a mark at its
/// remote-control input. It hears the codes through its own SIRC receiver and titles a blank disc
/// as a real deck would, and keeps what a real deck would have done differently as warnings.
/// It plays the deck a profile describes (by default the deck the DOS program was written for):
/// a press needs the profile's frames in a row, a press closer than its pause to the press before
/// is not taken, and the name entry stores only what the profile's deck stores. Attach it at the
/// port's address; call Finish once the recording is over, before reading the results.
class VirtualDeck final : public PortDevice, private PressSink {
 public:
  /// With a `listener`, every press the deck takes goes to it instead of being kept in presses(),
  /// so that a run of any length holds a bounded deck.
  explicit VirtualDeck(PressSink* listener = nullptr, const DeckProfile& profile = {})
      : profile_(profile),
        grouper_(*this, log_, profile_.press_gap_units),
        receiver_(grouper_, static_cast<unsigned>(profile_.address)),
        model_(log_, profile_),
        listener_(listener) {}

  /// Plays the deck `profile` describes from now on: before the first write, for a deck that
  /// learns which deck it is once the program has read its profile.
  void Play(const DeckProfile& profile);
  void Write(uint16_t port, uint8_t value, MachineTime when) override;
  /// Closes the last frame and press and notes a name entry left open.
  void Finish(MachineTime when);
  /// The line has kept its level until `now`: a frame and a press that nothing can continue any
  /// more are taken, as a real deck would have by then, so that display() shows them.
  void Settle(MachineTime now);

  const std::optional<std::string>& disc_title() const { return model_.disc_title(); }
  const std::map<int, std::string>& track_titles() const { return model_.track_titles(); }
  /// What the deck's display shows: the name entry's text while it is open, otherwise the title
  /// of the current item (empty when it has none).
  std::string display() const { return model_.display(); }
  const DeckProfile& profile() const { return profile_; }
  /// Every press the deck took, unless a listener takes them.
  const std::vector<KeyPress>& presses() const { return presses_; }
  int64_t press_count() const { return press_count_; }
  const std::vector<DeckWarning>& warnings() const { return log_.warnings(); }
  /// The warnings beyond the first DeckLog::kKept, which are only counted.
  int64_t warnings_dropped() const { return log_.dropped(); }
  std::vector<std::string> warning_texts() const { return log_.texts(); }
  int damaged_frames() const { return receiver_.damaged_frames(); }
  /// When the line last changed its level; -1 while it never has.
  MachineTime last_activity() const { return last_activity_; }

 private:
  void OnPress(const KeyPress& press) override;
  /// Whether the deck takes `press` as a key press.
  bool Takes(const KeyPress& press);

  DeckProfile profile_;
  DeckLog log_;
  PressGrouper grouper_;
  SircReceiver receiver_;
  DeckModel model_;
  PressSink* listener_;
  std::vector<KeyPress> presses_;
  int64_t press_count_ = 0;
  uint8_t level_ = 0;
  MachineTime last_activity_ = -1;
  /// The end of the last frame of the press taken last (its last mark and the repeat gap).
  std::optional<MachineTime> last_press_end_;
};

}  // namespace corvane::deck
