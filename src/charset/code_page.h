// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

namespace corvane {

/// The code pages a song-titles file may be written in, and the plain letters as a target. The
/// first five keep their numbers: they are what the settings file has always named.
enum CodePageId : uint8_t {
  Latin2 = 0,     ///< DOS code page 852
  Win1250 = 1,    ///< Windows code page 1250
  Kamenicky = 2,  ///< the Kamenicky encoding
  PlainLetters = 3,
  /// UTF-8: its lines go through Utf8Translit, never through a byte table.
  Utf8 = 4,
  Win1251,
  Win1252,
  Win1253,
  Win1254,
  Win1255,
  Win1256,
  Win1257,
  Win1258,
  Iso8859_1,
  Iso8859_2,
  Iso8859_3,
  Iso8859_4,
  Iso8859_5,
  Iso8859_6,
  Iso8859_7,
  Iso8859_8,
  Iso8859_9,
  Iso8859_10,
  Iso8859_11,
  Iso8859_13,
  Iso8859_14,
  Iso8859_15,
  Iso8859_16,
  Koi8R,
  Koi8U,
  Dos437,
  Dos850,
  Dos866,
  MacRoman,
  ShiftJis,
  EucJp,
  Gb18030,
  Big5,
  EucKr,
  Utf16Le,
  Utf16Be,
  kCodePageCount,
};

/// The name of a code page as the settings file and corvane-titles' --charset write it
/// ("Latin2", "Win1250", "KOI8-R", "UTF8", ...).
const char* CodePageName(CodePageId id);

}  // namespace corvane
