// SPDX-License-Identifier: MIT
#pragma once

#include <map>
#include <optional>
#include <string>

#include "deck/deck_commands.h"
#include "deck/deck_log.h"
#include "deck/deck_profile.h"
#include "deck/press_grouper.h"

namespace corvane::deck {

/// The deck's titling behaviour, press by press, for a blank disc of 255 tracks. Stop makes the
/// disc the current item; a track key (or the tens key once or twice and then two or three digit
/// keys) selects a track, and the after-track key makes it the current item. The name key opens
/// the name entry for the current item in upper-case letter mode and, pressed again, stores what
/// was typed as its title. In the name entry the character keys type by the mode, the title-mode
/// key steps between the letter modes (from the number mode: back to the last letter mode), the
/// number-mode key switches to digits, and a keyboard code types its character. The profile says
/// which of the two ways the name entry takes, what it stores of each character, how long a title
/// may be (the entry takes no more) and how many characters the disc's titles keep together (the
/// name key opens no entry once they are used up, and the entry takes no more). Whatever a real
/// deck would not do as asked goes to the log.
class DeckModel final : public PressSink {
 public:
  static constexpr int kTracks = 255;

  explicit DeckModel(DeckLog& log, const DeckProfile& profile = {})
      : log_(log), profile_(profile) {}

  /// The deck the model plays from now on.
  void SetProfile(const DeckProfile& profile) { profile_ = profile; }
  void OnPress(const KeyPress& press) override;
  /// The end of the recording: a name entry still open or a track number half typed is warned of.
  void Finish(MachineTime t);

  const std::optional<std::string>& disc_title() const { return disc_title_; }
  const std::map<int, std::string>& track_titles() const { return track_titles_; }
  bool name_entry_open() const { return entry_open_; }
  /// 0 for the disc, otherwise the track that the name entry would title.
  int current_item() const { return current_item_; }
  /// The name entry's text while it is open, otherwise the current item's title.
  std::string display() const;

 private:
  void Command(const KeyPress& press);
  bool ContinuesNumber(const KeyPress& press) const;
  void Tens(const KeyPress& press);
  void TrackKey(const KeyPress& press);
  void Select(int track, const KeyPress& press);
  void AfterTrack(const KeyPress& press);
  void Stop();
  void OpenEntry(const KeyPress& press);
  void InEntry(const KeyPress& press);
  void EntryCommand(const KeyPress& press);
  void TitleMode();
  void Type(const KeyPress& press, std::optional<char> ch, const char* where);
  void Store(const KeyPress& press);
  void Meaningless(const KeyPress& press, const std::string& where);
  void DropNumber(MachineTime t);
  std::string ItemName(int item) const;
  /// The characters stored in the titles of every item but `item`.
  int MemoryUsedBesides(int item) const;
  /// Whether the title in the entry has room for one more character; warns once when not.
  bool RoomForOne(const KeyPress& press);

  DeckLog& log_;
  DeckProfile profile_;
  std::optional<std::string> disc_title_;
  std::map<int, std::string> track_titles_;
  int current_item_ = 0;
  std::optional<int> selected_;
  int tens_ = 0;
  std::string digits_;
  bool entry_open_ = false;
  int entry_item_ = 0;
  EntryMode mode_ = EntryMode::kUpper;
  EntryMode letter_mode_ = EntryMode::kUpper;
  std::string typed_;
  bool cut_ = false;
};

}  // namespace corvane::deck
