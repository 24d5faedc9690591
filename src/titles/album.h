// SPDX-License-Identifier: MIT
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace corvane::titles {

/// One track as a source names it. Texts are UTF-8; an empty text means the source has none.
struct SourceTrack {
  int number = 0;      ///< the source's own track number, 1 and up
  std::string title;   ///< %t
  std::string artist;  ///< %a; the album's artist when the track names none
  std::string entry;   ///< where in the source it stands, for messages: "track 3", "line 7", a file
};

/// What a source says about one disc: its title, its artist and its tracks, in track order.
struct Album {
  /// The source's name in messages, "album.cue"; empty when each track's entry names its file.
  std::string source;
  std::string title;   ///< the disc title
  std::string artist;  ///< %A, the album artist
  std::vector<SourceTrack> tracks;
};

/// Lines for stderr about what a source reader assumed ("album.cue: read as windows-1250").
using Notices = std::vector<std::string>;

/// A source that cannot be made into titles. The message names the file and, where there is one,
/// the entry: "album.cue: line 3: syntax error".
class SourceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace corvane::titles
