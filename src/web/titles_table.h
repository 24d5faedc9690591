// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "driver/run_observer.h"

namespace corvane::web {

/// One track of the page's table: its number (1 to 255) and its title, in UTF-8.
struct TrackRow {
  int track = 0;
  std::string title;

  friend bool operator==(const TrackRow&, const TrackRow&) = default;
};

/// The page's table: the disc title and the tracks in the order of the titles file.
struct Disc {
  std::string title;
  std::vector<TrackRow> tracks;

  friend bool operator==(const Disc&, const Disc&) = default;
};

/// The table as the page sends and receives it: {"title": ..., "tracks": [{"track": 1,
/// "title": ...}, ...]}.
nlohmann::json DiscJson(const Disc& disc);

/// The table of a titles file, read by the rules the program reads it by: tabs become spaces,
/// lines are trimmed, empty lines and comments skipped, a "7)" or "7." prefix sets the track and
/// a line without one goes to the track after the line before, the first such line being the
/// disc title; a line that would need a track after 255 is left out, and counted in `left_out`
/// when it is given. `utf8` is the file's text in UTF-8, a byte-order mark allowed.
struct LeftOut {
  int lines = 0;
  int first_line = 0;  ///< the number of the first line left out, from 1
};
Disc DiscOfTitlesText(std::string_view utf8, LeftOut* left_out = nullptr);

/// The titles file of a table, and which row each of its lines came from.
struct TitlesFile {
  /// UTF-8 with the byte-order mark, so the program reads it as UTF-8 whatever CSCodePage says:
  /// the disc title as it is when there is one, then "N) title" for every track with a title
  /// (a track without one is left out, so the deck leaves it as it is), each line ended by LF.
  std::string text;
  /// For line n (from 1) the row it came from at n - 1: -1 for the disc title, else the index
  /// of the track in Disc::tracks.
  std::vector<int> line_rows;
};
TitlesFile TitlesFileOf(const Disc& disc);

/// Bytes of a titles file in UTF-8, read in `encoding` (TitlesEncodingOf) after the byte-order
/// mark it was found by; a byte or sequence the encoding has no character for becomes U+FFFD.
std::string TitlesTextToUtf8(std::string_view bytes, const TitlesEncoding& encoding);

}  // namespace corvane::web
