// SPDX-License-Identifier: MIT
#include "titles/csv_source.h"

#include <csv.h>

#include <charconv>
#include <optional>
#include <vector>

#include "titles/source_file.h"
#include "titles/text_encoding.h"

namespace corvane::titles {
namespace {

using Row = std::vector<std::string>;

struct Rows {
  std::vector<Row> rows;
  Row current;
};

void EndField(void* field, size_t length, void* data) {
  auto& rows = *static_cast<Rows*>(data);
  rows.current.emplace_back(field == nullptr ? "" : static_cast<const char*>(field), length);
}

void EndRow(int /*terminator*/, void* data) {
  auto& rows = *static_cast<Rows*>(data);
  rows.rows.push_back(std::move(rows.current));
  rows.current.clear();
}

/// ';' for a file whose first line has a ';' and no ',', as spreadsheets write where the comma
/// is the decimal sign; ',' otherwise.
unsigned char Delimiter(const std::string& text) {
  const std::string first = text.substr(0, text.find_first_of("\r\n"));
  return first.find(',') == std::string::npos && first.find(';') != std::string::npos ? ';' : ',';
}

std::vector<Row> SplitRows(const std::string& text, const std::string& path) {
  csv_parser parser;
  if (csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI | CSV_APPEND_NULL) != 0) {
    throw SourceError(path + ": out of memory");
  }
  csv_set_delim(&parser, Delimiter(text));
  Rows rows;
  const bool parsed =
      csv_parse(&parser, text.data(), text.size(), EndField, EndRow, &rows) == text.size() &&
      csv_fini(&parser, EndField, EndRow, &rows) == 0;
  const std::string reason = csv_strerror(csv_error(&parser));
  csv_free(&parser);
  if (!parsed) {
    throw SourceError(path + ": row " + std::to_string(rows.rows.size() + 1) + ": " + reason);
  }
  return rows.rows;
}

/// Where a row keeps the track number, the title and the artist.
struct Columns {
  std::optional<size_t> track = 0, title = 1, artist = 2;
};

std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return CleanText(text);
}

/// The columns a header row names, or nothing when the row is no header (it names no title).
std::optional<Columns> HeaderColumns(const Row& row) {
  Columns columns{std::nullopt, std::nullopt, std::nullopt};
  for (size_t i = 0; i < row.size(); ++i) {
    const std::string name = Lower(row[i]);
    if (name == "track" || name == "number" || name == "no" || name == "#") columns.track = i;
    if (name == "title" || name == "name") columns.title = i;
    if (name == "artist" || name == "performer") columns.artist = i;
  }
  if (!columns.title) return std::nullopt;
  return columns;
}

std::string Cell(const Row& row, std::optional<size_t> column) {
  return column && *column < row.size() ? CleanText(row[*column]) : std::string();
}

bool Blank(const Row& row) {
  for (const std::string& field : row) {
    if (!CleanText(field).empty()) return false;
  }
  return true;
}

/// The track number of a row: decimal digits alone ("-0" is no track, and no disc title).
int TrackNumber(const std::string& text, const std::string& where) {
  int number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  const bool digits = !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
  if (digits && error == std::errc::result_out_of_range) {
    throw SourceError(where + ": the track number \"" + text + "\" is too large");
  }
  if (!digits || error != std::errc() || end != text.data() + text.size()) {
    throw SourceError(where + ": the track number \"" + text + "\" is not a number");
  }
  return number;
}

}  // namespace

Album ParseCsv(const std::string& text, const std::string& path) {
  const std::vector<Row> rows = SplitRows(text, path);
  Album album;
  album.source = path;
  size_t first = 0;
  std::string disc_entry;  // the row of track 0, once there is one
  Columns columns;
  if (!rows.empty()) {
    if (const std::optional<Columns> header = HeaderColumns(rows.front())) {
      columns = *header;
      first = 1;
    }
  }
  for (size_t i = first; i < rows.size(); ++i) {
    if (Blank(rows[i])) continue;
    const std::string entry = "row " + std::to_string(i + 1);
    const int number = columns.track
                           ? TrackNumber(Cell(rows[i], columns.track), path + ": " + entry)
                           : static_cast<int>(album.tracks.size()) + 1;
    if (number == 0) {
      if (!disc_entry.empty()) {
        throw SourceError(path + ": " + entry + ": track 0, the disc title, is given twice " +
                          "(also at " + disc_entry + ")");
      }
      disc_entry = entry;
      album.title = Cell(rows[i], columns.title);
      album.artist = Cell(rows[i], columns.artist);
      continue;
    }
    album.tracks.push_back(
        {number, Cell(rows[i], columns.title), Cell(rows[i], columns.artist), entry});
  }
  return album;
}

Album ReadCsv(const std::string& path, const std::string& charset, Notices& notices) {
  return ParseCsv(ReadSourceText(path, charset, notices), path);
}

}  // namespace corvane::titles
