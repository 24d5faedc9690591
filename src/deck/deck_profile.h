// SPDX-License-Identifier: MIT
#pragma once

#include <bitset>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace corvane::deck {

/// What makes one deck differ from another, as the virtual deck plays it: the deck's own reading
/// of a deck profile file, which shares nothing with the program's. The defaults are the deck the
/// DOS program was written for.
struct DeckProfile {
  std::string description = "The deck the DOS program was written for";
  /// The device address of the deck's fixed keys (12-bit frames).
  int address = 15;
  /// Whether the name entry takes keyboard codes, and its character keys with their modes.
  bool keyboard_codes = true;
  bool character_keys = true;
  /// The characters a keyboard code stores as itself.
  std::bitset<256> keyboard_characters;
  /// The characters the character keys type, of those the deck's key table has.
  std::bitset<256> character_key_characters;
  /// What a keyboard code of a character the deck does not store becomes, (from, to) in the
  /// file's order: the first `to` that the deck stores.
  std::vector<std::pair<uint8_t, uint8_t>> substitutes;
  /// Whether a keyboard code of a character it neither stores nor substitutes becomes a space
  /// (a deck played from a profile file) or means nothing (the deck the DOS program was written
  /// for, as it has always been modelled).
  bool others_become_space = false;
  /// The characters a track's title keeps; the deck takes no more.
  int title_length = 255;
  /// The characters all titles of the disc keep together, the disc title included; 0: no limit.
  int disc_length = 0;
  /// Frames of one key in a row that make a press.
  int frames_per_press = 1;
  /// The longest gap, in units, from a read frame's last mark to the next frame of the same key
  /// that still continues the press.
  int press_gap_units = 55;
  /// The shortest pause the deck takes between two presses: from the end of the last frame of
  /// one (its last mark and the repeat gap behind it) to the start of the next.
  int press_pause_ms = 0;
  /// The deck's own waits, in milliseconds, read for completeness: the virtual deck is never busy.
  int stop_wait = 0, track_wait = 0, name_open_wait = 250, name_close_wait = 0, mode_wait = 860;
  /// How tracks above 25 are selected: "tens".
  std::string high_tracks = "tens";

  DeckProfile();

  /// What the name entry stores for a keyboard code of `ch`; nullopt when the code means nothing.
  std::optional<char> KeyboardStores(uint8_t ch) const;
};

/// A profile file read: the profile, or why not ("line 3: unknown key 'Frames'").
struct DeckProfileRead {
  std::optional<DeckProfile> profile;
  std::string error;
};

/// Reads a profile file's text: one `Name=Value` a line, keys without regard to case, a line
/// whose first character is ';' a comment, blank lines ignored; keys it does not set keep the
/// default deck's values, and a key set twice keeps its last value.
DeckProfileRead ReadDeckProfile(std::string_view text);

}  // namespace corvane::deck
