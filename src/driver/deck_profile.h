// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "entry/typed_characters.h"
#include "remote/press_model.h"

namespace corvane {

/// How a deck selects a track above its 25 track keys.
enum class HighTrackWay : uint8_t {
  kTens,  ///< "tens": the tens key (twice from 100), then the digits of the number
};

/// What one deck takes and how: the program's model of the deck it titles, read from a deck
/// profile. The field names are the keys of a profile file; the defaults are the deck the DOS
/// program was written for, so that a profile says only what differs, and a run without one is
/// the DOS program's to the byte. Delays and pauses are in milliseconds.
struct DeckProfile {
  /// The name it was chosen by ("default" for the built-in one, a file's name without ".deck",
  /// or its path as given); no key.
  std::string Name = "default";
  /// The file it was read from, as opened; empty for the built-in default deck. No key.
  std::string File;
  std::string Description = "The deck the DOS program was written for";
  /// The device address of the deck's fixed keys, 0 to 31.
  uint8_t Address = 15;
  /// The entry methods the deck has: one keyboard code per character, its own character keys.
  bool KeyboardCodes = true;
  bool CharacterKeys = true;
  /// The bytes each method types as themselves.
  CharacterSet KeyboardCharacters = TypedCharacters::KeyboardSet();
  CharacterSet CharacterKeyCharacters = TypedCharacters::CharacterKeySet();
  /// What a byte that a method does not type becomes instead, (from, to), in the file's order.
  std::vector<std::pair<uint8_t, uint8_t>> Substitutes;
  /// Characters a track's title keeps, 1 to 255; the deck cuts a longer one.
  uint8_t TitleLength = 255;
  /// Characters all the titles of a disc keep together, the disc title included; 0: no limit.
  uint16_t DiscLength = 0;
  /// Read frames of one key in a row that make a press, 1 to kMaxFramesForPress.
  uint8_t FramesPerPress = 1;
  /// The longest gap, in units of 600 µs, from the end of a read frame's last mark to the next
  /// frame of the same key after which that frame still continues the press.
  uint16_t PressGap = 55;
  /// The shortest pause between two presses that the deck takes.
  uint16_t PressPause = 0;
  /// The deck's own waits after a stop, a track selection, opening and closing the name entry,
  /// and a character-mode switch.
  uint16_t StopWait = 0;
  uint16_t TrackWait = 0;
  uint16_t NameOpenWait = 250;
  uint16_t NameCloseWait = 0;
  uint16_t ModeWait = 860;
  HighTrackWay HighTracks = HighTrackWay::kTens;

  /// Whether titles go to this deck as keyboard codes: as the UseKeybRemoteCodes setting
  /// `keyboard_setting` says where the deck has both methods, else by the one it has.
  bool TypesByKeyboard(bool keyboard_setting) const {
    return (keyboard_setting && KeyboardCodes) || !CharacterKeys;
  }
  /// What makes a press for this deck.
  PressModel Press() const { return {FramesPerPress, PressGap}; }
  /// What each method types for each byte.
  TypedCharacters TypedByKeyboard() const { return {KeyboardCharacters, Substitutes, ' '}; }
  TypedCharacters TypedByCharacterKeys() const {
    return {CharacterKeyCharacters, Substitutes, '?'};
  }

  friend bool operator==(const DeckProfile&, const DeckProfile&) = default;
};

/// The file name ending of a deck profile.
inline constexpr std::string_view kDeckFileEnding = ".deck";

/// Reads a deck profile from `text`: lines of `Key=Value` (keys in any case), blank lines and
/// lines that begin with ';' ignored; every key a profile does not set keeps DeckProfile's
/// default, but `Description` must be set. Returns nullopt with `error` ("line 3: ...") for an
/// unknown or repeated key, a bad value, a character list that does not parse, a missing
/// `Description`, or a deck with neither entry method.
std::optional<DeckProfile> ParseDeckProfile(std::string_view text, std::string& error);

/// Writes `profile` as a profile file that ParseDeckProfile reads back to it (its Name aside):
/// every key, one a line, after a comment line.
std::string DeckProfileText(const DeckProfile& profile);

/// `set` as a profile writes it: ranges and single bytes, in hexadecimal ("0x20-0x5A,0x5F").
std::string CharacterRanges(const CharacterSet& set);

}  // namespace corvane
