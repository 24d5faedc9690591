// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "titles/album.h"

namespace corvane::titles {

/// The tracks of a CSV file of rows `track,title[,artist]`, read with libcsv (RFC 4180: quoted
/// fields, with commas, quotes and line ends inside). A first row that names its columns (track,
/// title, artist in any order; "number", "no" and "#" name the track column, "name" the title)
/// is the header; without a track column the rows are numbered in order. A row with track 0 holds
/// the disc title and the album artist. Fields may be separated by ';' instead of ',' when the
/// first line has no comma. Throws SourceError naming the file and the row for malformed quotes
/// and for a track that is not a number.
Album ReadCsv(const std::string& path, const std::string& charset, Notices& notices);

/// The same for the UTF-8 text `text`, named `path` in messages.
Album ParseCsv(const std::string& text, const std::string& path);

}  // namespace corvane::titles
