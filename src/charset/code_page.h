// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

namespace corvane {

/// The code pages a song-titles file may be written in, and the plain letters as a target.
enum CodePageId : uint8_t {
  Latin2 = 0,     ///< DOS code page 852
  Win1250 = 1,    ///< Windows code page 1250
  Kamenicky = 2,  ///< the Kamenicky encoding
  PlainLetters = 3,
  /// UTF-8: its lines go through Utf8Translit, never through a byte table.
  Utf8 = 4,
};

/// The name of a code page as the settings file writes it ("Latin2", ..., "UTF8").
constexpr const char* CodePageName(CodePageId id) {
  switch (id) {
    case Latin2:
      return "Latin2";
    case Win1250:
      return "Win1250";
    case Kamenicky:
      return "Kamenicky";
    case PlainLetters:
      return "PlainLetters";
    case Utf8:
      return "UTF8";
  }
  return "?";
}

}  // namespace corvane
