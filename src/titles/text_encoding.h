// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

#include "titles/album.h"

namespace corvane::titles {

/// A text file's contents in UTF-8, and the character set they were read in.
struct DecodedText {
  std::string text;
  std::string charset;    ///< "UTF8", or the code page's name as CSCodePage writes it
  bool detected = false;  ///< the code page was guessed from the bytes, not given
  /// When the guess was a close call: the code page that read the bytes as well, as another text.
  std::string close;
};

/// Turns the bytes of a sheet, playlist or CSV file into UTF-8 without a byte-order mark. With
/// `charset` empty: a text that begins with a byte-order mark (UTF-8, or UTF-16 little or big
/// end first) is what the mark says, without it; any other text is read in the encoding that
/// GuessEncoding finds likeliest for the whole text, with `locale` (a locale name such as
/// "cs_CZ.UTF-8") as its hint. With `charset` given (a name of the code page table, as
/// `CSCodePage` takes it), the bytes are read in it. Throws SourceError, naming `file`, when the
/// character set is unknown.
DecodedText DecodeText(std::string_view bytes, const std::string& file,
                       const std::string& charset = {}, const std::string& locale = {});

/// True when `bytes` are well-formed UTF-8.
bool IsUtf8(std::string_view bytes);

}  // namespace corvane::titles
