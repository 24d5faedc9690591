// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace corvane::titles {

/// The whole contents of the file `path`. Throws SourceError ("album.cue: cannot read: No such
/// file or directory") when it cannot be read, or when it is a folder.
std::string ReadWholeFile(const std::string& path);

/// The file name of `path` without its folder and its last suffix: "a/03 Song.flac" gives
/// "03 Song".
std::string FileStem(const std::string& path);

/// The last suffix of `path`'s file name in lower case, without the dot; empty when it has none.
std::string LowerSuffix(const std::string& path);

/// The text with every control character (tabs, line ends, 0x1A) made a space and the spaces at
/// both ends taken off, so that it stays one line of a titles file.
std::string CleanText(const std::string& text);

}  // namespace corvane::titles
