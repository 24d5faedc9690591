// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace corvane::titles {

/// What a file's name says of its track, as rippers name files: "01 - Hana Hegerová - Píseň o
/// lásce.flac" is track 1, titled "Hana Hegerová - Píseň o lásce".
struct NamedTrack {
  /// The leading number of the name (one to three digits, then spaces, dots, dashes, underscores
  /// or a ')'), when something follows it; 0 when there is none.
  int number = 0;
  /// The name without its folder and suffix, and without that number and its separator.
  std::string title;
};

NamedTrack TrackOfFileName(const std::string& path);

/// The title the name of `path` gives a track whose number is `number` (from its tags, or its
/// place in a playlist): without the name's leading number when that is `number` or when
/// `number` is 0, else the whole name ("99 Luftballons" stays whole for track 5).
std::string FileNameTitle(const std::string& path, int number);

}  // namespace corvane::titles
