// SPDX-License-Identifier: MIT
#include "deck/deck_model.h"

namespace corvane::deck {
namespace {

const char* ModeName(EntryMode mode) {
  switch (mode) {
    case EntryMode::kUpper:
      return "in upper-case mode";
    case EntryMode::kLower:
      return "in lower-case mode";
    case EntryMode::kNumber:
      return "in number mode";
  }
  return "";
}

std::string Quoted(const std::string& text) {
  return "\"" + text + "\"";
}

}  // namespace

void DeckModel::OnPress(const KeyPress& press) {
  if (entry_open_) return InEntry(press);
  if (tens_ > 0 && !ContinuesNumber(press)) DropNumber(press.start);
  if (press.key.kind == DeckKey::Kind::kKeyboard) {
    return Meaningless(press, "outside the name entry");
  }
  Command(press);
}

void DeckModel::Finish(MachineTime t) {
  if (entry_open_) {
    log_.Warn(t, "name entry of " + ItemName(entry_item_) + " left open with " + Quoted(typed_));
  }
  if (tens_ > 0) DropNumber(t);
}

void DeckModel::Command(const KeyPress& press) {
  switch (press.key.value) {
    case deck_command::kStop:
      return Stop();
    case deck_command::kAfterTrack:
      return AfterTrack(press);
    case deck_command::kNameMode:
      return OpenEntry(press);
    case deck_command::kTens:
      return Tens(press);
    default:
      return TrackKey(press);
  }
}

bool DeckModel::ContinuesNumber(const KeyPress& press) const {
  if (press.key.kind != DeckKey::Kind::kCommand) return false;
  if (press.key.value == deck_command::kTens) return digits_.empty();
  const std::optional<int> key = TrackKeyOf(press.key.value);
  return key && *key <= 10;
}

void DeckModel::Tens(const KeyPress& press) {
  if (tens_ == 2) return Meaningless(press, "after two tens keys");
  ++tens_;
}

void DeckModel::TrackKey(const KeyPress& press) {
  const std::optional<int> key = TrackKeyOf(press.key.value);
  if (!key) return Meaningless(press, "outside the name entry");
  if (tens_ == 0) return Select(*key, press);
  digits_ += static_cast<char>('0' + *key % 10);
  if (digits_.size() == static_cast<size_t>(tens_) + 1) Select(std::stoi(digits_), press);
}

void DeckModel::Select(int track, const KeyPress& press) {
  tens_ = 0;
  digits_.clear();
  if (track < 1 || track > kTracks) {
    return log_.Warn(press.start, "no track " + std::to_string(track) + " on the disc");
  }
  selected_ = track;
}

void DeckModel::AfterTrack(const KeyPress& press) {
  if (!selected_) return Meaningless(press, "with no track selected");
  current_item_ = *selected_;
}

void DeckModel::Stop() {
  current_item_ = 0;
  selected_.reset();
}

void DeckModel::OpenEntry(const KeyPress& press) {
  if (profile_.disc_length > 0 && MemoryUsedBesides(current_item_) >= profile_.disc_length) {
    return log_.Warn(press.start,
                     "title memory full: no name entry for " + ItemName(current_item_));
  }
  entry_open_ = true;
  cut_ = false;
  entry_item_ = current_item_;
  mode_ = letter_mode_ = EntryMode::kUpper;
  typed_.clear();
}

void DeckModel::InEntry(const KeyPress& press) {
  if (press.key.kind == DeckKey::Kind::kKeyboard) {
    if (!profile_.keyboard_codes) return Meaningless(press, "to a deck without keyboard codes");
    const std::optional<char> stored = profile_.KeyboardStores(press.key.value);
    if (stored && *stored != static_cast<char>(press.key.value)) {
      log_.Warn(press.start, KeyName(press.key) + " stored as " + Quoted(std::string(1, *stored)));
    }
    return Type(press, stored, "in the name entry");
  }
  EntryCommand(press);
}

void DeckModel::EntryCommand(const KeyPress& press) {
  switch (press.key.value) {
    case deck_command::kNameMode:
      return Store(press);
    case deck_command::kStop:
      log_.Warn(press.start, "stop in the name entry of " + ItemName(entry_item_) + ": " +
                                 Quoted(typed_) + " dropped");
      entry_open_ = false;
      return Stop();
    default:
      break;
  }
  if (!profile_.character_keys) return Meaningless(press, "to a deck without character keys");
  switch (press.key.value) {
    case deck_command::kTitleMode:
      return TitleMode();
    case deck_command::kNumberMode:
      if (mode_ == EntryMode::kNumber) return Meaningless(press, ModeName(mode_));
      mode_ = EntryMode::kNumber;
      return;
    default: {
      std::optional<char> ch = CharOfKey(press.key.value, mode_);
      if (ch && !profile_.character_key_characters.test(static_cast<uint8_t>(*ch))) ch.reset();
      return Type(press, ch, ModeName(mode_));
    }
  }
}

void DeckModel::TitleMode() {
  if (mode_ == EntryMode::kNumber) {
    mode_ = letter_mode_;
    return;
  }
  mode_ = mode_ == EntryMode::kUpper ? EntryMode::kLower : EntryMode::kUpper;
  letter_mode_ = mode_;
}

void DeckModel::Type(const KeyPress& press, std::optional<char> ch, const char* where) {
  if (!ch) return Meaningless(press, where);
  if (RoomForOne(press)) typed_ += *ch;
}

bool DeckModel::RoomForOne(const KeyPress& press) {
  const int length = static_cast<int>(typed_.size());
  const bool title_full = length >= profile_.title_length;
  const bool memory_full =
      profile_.disc_length > 0 && MemoryUsedBesides(entry_item_) + length >= profile_.disc_length;
  if (!title_full && !memory_full) return true;
  if (!cut_) {
    log_.Warn(press.start, "title of " + ItemName(entry_item_) + " cut at " +
                               std::to_string(length) + " characters: " +
                               (title_full ? "the longest title" : "the title memory is full"));
  }
  cut_ = true;
  return false;
}

int DeckModel::MemoryUsedBesides(int item) const {
  int used = item != 0 && disc_title_ ? static_cast<int>(disc_title_->size()) : 0;
  for (const auto& [track, title] : track_titles_) {
    if (track != item) used += static_cast<int>(title.size());
  }
  return used;
}

std::string DeckModel::display() const {
  if (entry_open_) return typed_;
  if (current_item_ == 0) return disc_title_.value_or("");
  const auto it = track_titles_.find(current_item_);
  return it == track_titles_.end() ? "" : it->second;
}

void DeckModel::Store(const KeyPress& press) {
  entry_open_ = false;
  std::optional<std::string> before;
  if (entry_item_ == 0) {
    before = disc_title_;
    disc_title_ = typed_;
  } else if (auto [it, fresh] = track_titles_.try_emplace(entry_item_, typed_); !fresh) {
    before = it->second;
    it->second = typed_;
  }
  if (before) {
    log_.Warn(press.start, ItemName(entry_item_) + " titled twice: " + Quoted(*before) + ", then " +
                               Quoted(typed_));
  }
}

void DeckModel::Meaningless(const KeyPress& press, const std::string& where) {
  log_.Warn(press.start, KeyName(press.key) + " means nothing " + where);
}

void DeckModel::DropNumber(MachineTime t) {
  log_.Warn(t, "track number left unfinished after " + std::to_string(tens_) + " tens key(s) and " +
                   Quoted(digits_));
  tens_ = 0;
  digits_.clear();
}

std::string DeckModel::ItemName(int item) const {
  return item == 0 ? "the disc" : "track " + std::to_string(item);
}

}  // namespace corvane::deck
