// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "titles/album.h"

namespace corvane::titles {

/// libcue keeps at most this many bytes of a quoted text (and reads beyond its buffer for a
/// longer unquoted word), so no word of a sheet reaches it longer.
inline constexpr size_t kCueWordBytes = 1022;
/// A CD, and libcue with it, holds at most 99 tracks; libcue would lay the tracks beyond onto
/// the 99th without a word.
inline constexpr int kCueTracks = 99;

/// The sheet's text as libcue can read it whole: every line end (CR LF, a lone CR, LF) made LF,
/// and every word or quoted text longer than kCueWordBytes cut to its first kCueWordBytes bytes
/// (at a character, never inside an escape), each cut told on `notices` with its line. Throws
/// SourceError naming `path` and the line of the 100th TRACK for a sheet of more than
/// kCueTracks tracks.
std::string CueTextForLibcue(const std::string& utf8, const std::string& path, Notices& notices);

}  // namespace corvane::titles
