// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

#include "titles/album.h"

namespace corvane::titles {

/// A text file's contents in UTF-8, and the character set they were read in.
struct DecodedText {
  std::string text;
  std::string charset;    ///< "UTF-8", or the legacy code page it was converted from
  bool detected = false;  ///< the code page was guessed from the bytes, not given
};

/// Turns the bytes of a sheet, playlist or CSV file into UTF-8 without a byte-order mark. With
/// `charset` empty: a text that begins with the UTF-8 mark is UTF-8 (the mark is taken off);
/// well-formed UTF-8 stays as it is when it reads as a title's text (no Oddities) or no legacy
/// code page reads it as letters; any other text is converted from the likeliest legacy code page
/// (LikeliestReading: `locale_code_page` first, then Windows-1250 and Windows-1252, when the
/// bytes read there as letters). With `charset` given (an ICU converter name such as
/// "windows-1250"), the bytes are converted from it. Throws SourceError, naming `file`, when the
/// character set is unknown.
DecodedText DecodeText(std::string_view bytes, const std::string& file,
                       const std::string& charset = {}, const std::string& locale_code_page = {});

/// True when `bytes` are well-formed UTF-8.
bool IsUtf8(std::string_view bytes);

}  // namespace corvane::titles
