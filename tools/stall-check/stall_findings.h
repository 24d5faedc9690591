// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace corvane::stall_check {

/// One write to the stand-in port's data register, on CLOCK_MONOTONIC.
struct PortWrite {
  int64_t ns;
  uint8_t value;
};

/// What the stand-in port kept of a run: when corvane claimed and released it, every write.
struct PortRecord {
  int64_t claimed_ns = -1;
  int64_t released_ns = -1;
  size_t dropped = 0;
  std::vector<PortWrite> writes;
};

/// Reads the record the stand-in wrote; nullopt when there is none or it is not one.
std::optional<PortRecord> ReadPortRecord(const std::string& path);

/// The titles a deck shows: key 0 the disc title.
using DeckTitles = std::map<int, std::string>;

/// What the virtual deck made of the recorded line, play by play.
struct DeckFindings {
  DeckTitles titles;
  int plays = 0;
  /// Plays in which the deck took the code's key twice or more.
  int doubled = 0;
  /// Plays in which the deck took a key other than the code's.
  int other_keys = 0;
  /// Plays in which the deck took nothing of the code's key and that the same code did not follow
  /// (sent again, or once more as a remedy).
  int lost = 0;
};

/// Decodes the recorded line with the virtual deck. A play is a run of writes without a pause of
/// `play_gap_ns` (the player writes every tick while a code plays, nothing between codes); its
/// code is the whole frame its samples hold, and each press belongs to the play it began in. With
/// `tell`, every press other than its play's code is told there. The deck takes a key after
/// `frames_per_press` frames of it in a row: a shorter run of them is nothing to it.
DeckFindings ReadDeck(const PortRecord& record, int64_t play_gap_ns, std::ostream* tell = nullptr,
                      int frames_per_press = 1);

/// What corvane told on stderr about the line.
struct Told {
  std::set<int> listed;  ///< "titles that may be wrong on the deck"
  int resent = 0;        ///< plays made again
  int doubtful = 0;      ///< codes named with what the deck may have done instead
  int mended = 0;        ///< keys sent once more, titles sent again from their stop key
  int given_up = 0;      ///< codes damaged every time they were sent: the deck got nothing
};

Told ReadTold(const std::string& err);

/// The tracks whose titles differ between `deck` and `preview` (missing on either side too).
std::set<int> WrongTitles(const DeckTitles& deck, const DeckTitles& preview);

}  // namespace corvane::stall_check
