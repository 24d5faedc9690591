// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace corvane {

/// One title line of the song-titles file.
struct TitleLine {
  /// The number of a valid "n)" or "n." prefix (1 to 255), or 0 when the line has none; after
  /// the driver has numbered it, the track the title goes to, 0 being the disc title.
  uint8_t Track = 0;
  /// What is typed into the deck: the rest of the line after a valid prefix, else the whole line.
  std::string Title;
};

/// A line of the song-titles file as the program reads it before parsing: its tabs become
/// spaces, and the spaces at its ends go ("\t1)\tA " reads "1) A").
std::string LineAsRead(std::string_view line);

/// True for a title line, with `title` filled in. An empty line (after trimming) or one that
/// begins with ';' is no title line: false, and `title` is left as it was. A prefix whose number
/// is not 1 to 255 is no prefix: the whole trimmed line is then the title and `Track` is 0. The
/// line is parsed as read, before any transliteration: its prefix, ';' and spaces are its own.
/// With `utf8`, the delimiter's position counts UTF-8 characters (a byte that is no continuation
/// byte begins one), so that a line reads alike in every encoding.
bool ParseTitleLine(std::string_view line, TitleLine& title, bool utf8 = false);

}  // namespace corvane
