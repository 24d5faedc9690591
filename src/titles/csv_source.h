// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>

#include "titles/album.h"

namespace corvane::titles {

/// The columns of a CSV file that hold the track number, the title and the artist (from 0).
struct CsvColumns {
  std::optional<size_t> track, title, artist;

  friend bool operator==(const CsvColumns&, const CsvColumns&) = default;
};

/// The columns that --columns names: what each column holds, in the file's order, separated by
/// commas: "track", "title", "artist", or "-" for a column to pass over ("-,track,title").
/// Nothing, with `error` set, when a word is none of these, is given twice, or no title is named.
std::optional<CsvColumns> ParseCsvColumns(const std::string& text, std::string& error);

/// The tracks of the CSV file `text` (made UTF-8), named `path` in messages, read with libcsv (RFC
/// 4180: quoted fields, with commas, quotes and line ends inside), as spreadsheets save them.
/// Fields may be separated by ';' instead of ',' when the first line has no comma. A first row that
/// names its columns, or whose track field (the first column's, or that of --columns) is no number,
/// is the header: columns are found by their names in English, German, Czech, Slovak, Polish,
/// French, Spanish, Italian, Dutch or Hungarian ("Track", "Nr.", "Číslo", "Titel", "Název",
/// "Interpret", ...), and those it names otherwise by what their values hold: the track number is
/// the first column of whole numbers (without one, the rows are numbered in order), the title the
/// column of text with the most different values, the artist the other column of text. `columns`
/// (--columns) names them instead. Without a header the columns are track, title, artist. A row
/// with track 0 holds the disc title and the album artist. Throws SourceError naming the file and
/// the row for malformed quotes and for a track that is not a number; `notices` are told the
/// columns a header did not name.
Album ParseCsv(const std::string& text, const std::string& path, Notices& notices,
               const std::optional<CsvColumns>& columns = std::nullopt);

}  // namespace corvane::titles
