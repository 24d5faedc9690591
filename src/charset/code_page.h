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

}  // namespace corvane
