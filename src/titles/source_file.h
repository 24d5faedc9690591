// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace corvane::titles {

/// The most that is read of a sheet, playlist or CSV file: a disc's titles take a few kilobytes,
/// so a file beyond it is not one (or no titles file at all), and its reading must not fill the
/// memory.
inline constexpr size_t kMostSourceBytes = 4 * 1024 * 1024;

/// The whole contents of the file `path`, which is opened without waiting (a FIFO that nothing
/// writes reads as empty). Throws SourceError ("album.cue: cannot read: No such file or
/// directory") when it cannot be read, when it is a folder, or when it holds more than
/// kMostSourceBytes.
std::string ReadWholeFile(const std::string& path);
/// The same for the open descriptor `fd` of a file named `path` in messages, read from where it
/// stands to its end.
std::string ReadWholeFile(int fd, const std::string& path);

/// Throws SourceError naming `path` unless it is a regular file that can be read; opening never
/// waits, so a FIFO that nothing writes does not hold the program.
void CheckRegularFile(const std::string& path);

/// The file name of `path` without its folder and its last suffix: "a/03 Song.flac" gives
/// "03 Song".
std::string FileStem(const std::string& path);

/// The last suffix of `path`'s file name in lower case, without the dot; empty when it has none.
std::string LowerSuffix(const std::string& path);

/// The text with every control character (tabs, line ends, 0x1A) made a space and the spaces at
/// both ends taken off, so that it stays one line of a titles file, and with every byte that is
/// no part of well-formed UTF-8 (a file name in a legacy code page) made U+FFFD, so that the
/// file, declared UTF-8 by its mark, is UTF-8.
std::string CleanText(const std::string& text);

}  // namespace corvane::titles
