// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace corvane::titles {

/// What a file's name says of its track, as rippers name files: "01 - Hana Hegerová - Píseň o
/// lásce.flac" is track 1, titled "Hana Hegerová - Píseň o lásce".
struct NamedTrack {
  /// The leading number of the name (one to three digits, then spaces, dots, dashes, underscores
  /// or a ')'), when something follows it; 0 when there is none. Of a disc-track name ("1-01
  /// Opening": one or two digits, a dash, two digits), the track's.
  int number = 0;
  /// The disc of a disc-track name, as rippers name the files of a set of discs; 0 for another.
  int disc = 0;
  /// The name without its folder and suffix, and without that number and its separator.
  std::string title;
};

NamedTrack TrackOfFileName(const std::string& path);

/// The title the name of `path` gives a track whose number is `number` (from its tags, or its
/// place in a playlist or a folder): without the name's leading number (or disc and track) when
/// that is `number` or when `number` is 0, else the whole name ("99 Luftballons" stays whole for
/// track 5).
std::string FileNameTitle(const std::string& path, int number);

/// Whether `a` comes before `b` as people count: runs of digits compare by their value ("2 Two"
/// before "10 Ten", "Track2" before "Track10"), everything else byte by byte.
bool NaturalLess(std::string_view a, std::string_view b);

}  // namespace corvane::titles
