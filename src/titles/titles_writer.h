// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>

#include "titles/album.h"

namespace corvane::titles {

/// What a title is made of and which titles the file gets.
struct WriteOptions {
  std::string format = "%t";              ///< --format, checked by CheckFormat
  std::optional<std::string> disc_title;  ///< --disc-title: instead of the source's
  bool no_disc_title = false;             ///< --no-disc-title
  std::optional<int> first_track;         ///< --first-track: the source's first track becomes it
  /// --renumber: the tracks are numbered 1, 2, 3... (from --first-track) in the source's order,
  /// whatever numbers it gives them.
  bool renumber = false;
  bool fit = false;  ///< --fit: shorten titles until the disc holds them
};

/// The titles file for `album`: the UTF-8 byte-order mark, a comment line naming `origin`, the
/// disc title, then "N) title" for every titled track, each line ended by LF. A track without a
/// title is left out (with a notice), so the deck leaves it untitled. Throws SourceError naming
/// the source and the entry for: a track number above 255 or repeated, a line longer than the
/// 255 characters corvane reads of it or a title longer than the 255 a deck's title holds in
/// plain letters (without --fit), a disc title that corvane would read as a numbered track or a
/// comment, and a source with no titles at all. `notices` get what --fit
/// changed, and a warning when the titles take more than the disc's 255 title cells.
std::string WriteTitlesFile(const Album& album, const WriteOptions& options,
                            const std::string& origin, Notices& notices);

/// True when corvane would read `line` (UTF-8, as written: corvane parses a line before it
/// transliterates the title) as a comment or as a line with a track number 1 to 255: it begins
/// with ';', or its first ')' (or else its first '.') stands second to fourth character with a
/// number before it (decimal with an optional sign, or '$' and hex).
bool ReadAsNumberedOrComment(const std::string& line);

}  // namespace corvane::titles
