// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "titles/album.h"

namespace corvane::titles {

/// libcue keeps at most this many bytes of a quoted text (and reads beyond its buffer for a
/// longer unquoted word), so no word of a sheet reaches it longer.
inline constexpr size_t kCueWordBytes = 1022;
/// A CD, and libcue with it, holds at most 99 tracks; libcue would lay the tracks beyond onto
/// the 99th without a word.
inline constexpr int kCueTracks = 99;

/// The commands a CUE sheet's lines begin with, CD-TEXT ones included.
inline constexpr std::string_view kCueCommands[] = {
    "ARRANGER",   "CATALOG", "CDTEXTFILE", "COMPOSER",  "DISC_ID", "FILE",   "FLAGS", "GENRE",
    "INDEX",      "ISRC",    "MESSAGE",    "PERFORMER", "POSTGAP", "PREGAP", "REM",   "SIZE_INFO",
    "SONGWRITER", "TITLE",   "TOC_INFO1",  "TOC_INFO2", "TRACK",   "UPC_EAN"};

/// A sheet as libcue can read it, and what libcue does not tell of it.
struct CueForLibcue {
  std::string text;
  /// The number each TRACK line gives its track, in the sheet's order (0 where it is none).
  std::vector<int> numbers;
};

/// The sheet's text as libcue can read it whole, as rippers and people write sheets: every line
/// end (CR LF, a lone CR, LF) made LF and the last line ended; the keywords in upper case
/// ("track 01 audio"); the inner quotes of a text ("The "Best" Album", whose text runs to the
/// line's last quote) escaped; and every word or quoted text longer than kCueWordBytes cut to
/// its first kCueWordBytes bytes (at a character, never inside an escape), each cut told on
/// `notices` with its line. Throws SourceError naming `path` and the line of the 100th TRACK for
/// a sheet of more than kCueTracks tracks.
CueForLibcue CueTextForLibcue(const std::string& utf8, const std::string& path, Notices& notices);

}  // namespace corvane::titles
