// SPDX-License-Identifier: MIT
#include "titles/csv_source.h"

#include <csv.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "titles/deck_text.h"
#include "titles/source_file.h"

namespace corvane::titles {
namespace {

using Row = std::vector<std::string>;

struct Rows {
  std::vector<Row> rows;
  Row current;
};

void EndField(void* field, size_t length, void* data) {
  auto& rows = *static_cast<Rows*>(data);
  std::string text(field == nullptr ? "" : static_cast<const char*>(field), length);
  // A line end inside a quoted field is one: CR LF must not become two spaces.
  for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) {
    text.erase(at, 1);
  }
  rows.current.push_back(std::move(text));
}

void EndRow(int /*terminator*/, void* data) {
  auto& rows = *static_cast<Rows*>(data);
  rows.rows.push_back(std::move(rows.current));
  rows.current.clear();
}

/// The separator of the fields and where the rows begin. A first line "sep=;" names the
/// separator, as Excel writes it, and is no row; otherwise a tab for a file whose first line has
/// one (tab-separated values, as spreadsheets save them too), ';' for one whose first line has a
/// ';' and no ',', as spreadsheets write where the comma is the decimal sign, and ',' else.
struct Separator {
  unsigned char delimiter = ',';
  size_t rows_from = 0;
};

Separator SeparatorOf(const std::string& text) {
  const size_t line_end = std::min(text.find_first_of("\r\n"), text.size());
  const std::string first = text.substr(0, line_end);
  if (first.size() == 5 && first.compare(0, 4, "sep=") == 0) {
    size_t next = line_end;
    if (next < text.size() && text[next] == '\r') ++next;
    if (next < text.size() && text[next] == '\n') ++next;
    return {static_cast<unsigned char>(first[4]), next};
  }
  if (first.find('\t') != std::string::npos) return {'\t', 0};
  return {first.find(',') == std::string::npos && first.find(';') != std::string::npos
              ? static_cast<unsigned char>(';')
              : static_cast<unsigned char>(','),
          0};
}

/// libcsv's blanks around a field: spaces, and tabs unless they separate the fields.
int IsSpace(unsigned char c) {
  return c == ' ' ? 1 : 0;
}
int IsSpaceOrTab(unsigned char c) {
  return c == ' ' || c == '\t' ? 1 : 0;
}

std::vector<Row> SplitRows(const std::string& whole, const std::string& path) {
  const Separator separator = SeparatorOf(whole);
  const std::string text = whole.substr(separator.rows_from);
  csv_parser parser;
  if (csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI | CSV_APPEND_NULL) != 0) {
    throw SourceError(path + ": out of memory");
  }
  csv_set_delim(&parser, separator.delimiter);
  csv_set_space_func(&parser, separator.delimiter == '\t' ? IsSpace : IsSpaceOrTab);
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

/// A header name as it is compared: plain lower-case letters, digits, '#' and single spaces
/// ("Č." gives "c", "Nr.:" "nr", "N°" "n").
std::string Folded(const std::string& name, const DeckText& deck) {
  std::string folded;
  for (char c : deck.Ascii(CleanText(name))) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    const bool kept = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '#';
    if (kept) folded += c;
    if (c == ' ' && !folded.empty() && folded.back() != ' ') folded += ' ';
  }
  if (!folded.empty() && folded.back() == ' ') folded.pop_back();
  return folded;
}

/// The names a header gives its columns, folded, in the languages of the people who title discs
/// with Corvane.
constexpr std::string_view kTrackNames[] = {"track",
                                            "tracks",
                                            "track no",
                                            "track nr",
                                            "track number",
                                            "track #",
                                            "number",
                                            "no",
                                            "nr",
                                            "num",
                                            "#",
                                            "n",
                                            "nummer",
                                            "tracknummer",
                                            "titelnummer",
                                            "cislo",
                                            "c",
                                            "cislo skladby",
                                            "poradi",
                                            "poradie",
                                            "stopa",
                                            "lp",
                                            "numer",
                                            "piste",
                                            "pista",
                                            "numero",
                                            "traccia",
                                            "sorszam",
                                            "szam"};
constexpr std::string_view kTitleNames[] = {
    "title",         "titles",  "track title", "song title", "track name",    "song",
    "name",          "titel",   "songtitel",   "nazev",      "nazev skladby", "nazov",
    "nazov skladby", "skladba", "pisen",       "piesen",     "tytul",         "nazwa",
    "utwor",         "titre",   "titulo",      "cancion",    "titolo",        "naam",
    "cim",           "dal"};
constexpr std::string_view kArtistNames[] = {
    // Not "Autor": in a Czech or German sheet it is the song's author, not its performer.
    "artist",    "artists", "performer", "interpret", "interpreti", "umelec",
    "band",      "singer",  "kunstler",  "kuenstler", "zpevak",     "spevak",
    "wykonawca", "artiste", "artista",   "artiest",   "uitvoerder", "eloado"};

template <size_t N>
bool Names(const std::string_view (&names)[N], const std::string& folded) {
  return std::find(std::begin(names), std::end(names), folded) != std::end(names);
}

/// The columns a header row names; none it does not know.
CsvColumns NamedColumns(const Row& row, const DeckText& deck) {
  CsvColumns columns;
  for (size_t i = 0; i < row.size(); ++i) {
    const std::string name = Folded(row[i], deck);
    if (!columns.track && Names(kTrackNames, name)) columns.track = i;
    if (!columns.title && Names(kTitleNames, name)) columns.title = i;
    if (!columns.artist && Names(kArtistNames, name)) columns.artist = i;
  }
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

/// A whole number of decimal digits alone ("-0" is none); nullopt for anything else. One too large
/// for an int sets `too_large`.
std::optional<int> WholeNumber(const std::string& text, bool* too_large = nullptr) {
  int number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  const bool digits = !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
  if (too_large) *too_large = digits && error == std::errc::result_out_of_range;
  if (!digits || error != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return number;
}

/// The track number of a row.
int TrackNumber(const std::string& text, const std::string& where) {
  bool too_large = false;
  const std::optional<int> number = WholeNumber(text, &too_large);
  if (too_large) throw SourceError(where + ": the track number \"" + text + "\" is too large");
  if (!number) throw SourceError(where + ": the track number \"" + text + "\" is not a number");
  return *number;
}

/// What the values of one column hold, in the rows after the header.
struct ColumnValues {
  bool numbers = false;  ///< every value is a whole number
  bool text = false;     ///< some value has a letter
  size_t distinct = 0;
};

ColumnValues ValuesOf(const std::vector<Row>& rows, size_t first, size_t column) {
  std::set<std::string> values;
  bool numbers = true;
  bool text = false;
  for (size_t i = first; i < rows.size(); ++i) {
    const std::string value = Cell(rows[i], column);
    if (value.empty()) continue;
    values.insert(value);
    numbers = numbers && WholeNumber(value).has_value();
    text = text || std::any_of(value.begin(), value.end(), [](char c) {
             return std::isalpha(static_cast<unsigned char>(c)) || static_cast<uint8_t>(c) >= 0x80;
           });
  }
  return {numbers && !values.empty(), text, values.size()};
}

bool Taken(const CsvColumns& columns, size_t column) {
  return columns.track == column || columns.title == column || columns.artist == column;
}

/// The columns the header left unnamed, found by their values: the first column of whole numbers
/// holds the track, the column of text with the most different values the title, and the first
/// other column of text the artist.
void FindByValues(const std::vector<Row>& rows, CsvColumns& columns) {
  size_t width = 0;
  for (const Row& row : rows) width = std::max(width, row.size());
  std::vector<ColumnValues> values;
  for (size_t c = 0; c < width; ++c) values.push_back(ValuesOf(rows, 1, c));
  for (size_t c = 0; c < width && !columns.track; ++c) {
    if (values[c].numbers && !Taken(columns, c)) columns.track = c;
  }
  for (size_t c = 0; c < width && !columns.title; ++c) {
    if (!values[c].text || Taken(columns, c)) continue;
    size_t best = c;
    for (size_t other = c + 1; other < width; ++other) {
      if (values[other].text && !Taken(columns, other) &&
          values[other].distinct > values[best].distinct) {
        best = other;
      }
    }
    columns.title = best;
  }
  for (size_t c = 0; c < width && !columns.artist; ++c) {
    if (values[c].text && !Taken(columns, c)) columns.artist = c;
  }
}

/// Whether the first row is a header: it names a column, or its track field is no number.
bool IsHeader(const Row& first, const CsvColumns& named, std::optional<size_t> track) {
  if (named.track || named.title || named.artist) return true;
  if (!track) return false;
  const std::string field = Cell(first, track);
  return !field.empty() && !WholeNumber(field);
}

/// "track \"Nr.\" (column 1), title ..." for the columns of `header` that `named` lacks.
std::string FoundColumns(const Row& header, const CsvColumns& named, const CsvColumns& found) {
  std::string text;
  const auto tell = [&](const char* what, std::optional<size_t> was, std::optional<size_t> is) {
    if (was || !is) return;
    text += (text.empty() ? "" : ", ") + std::string(what) + " \"" + Cell(header, is) +
            "\" (column " + std::to_string(*is + 1) + ")";
  };
  tell("track", named.track, found.track);
  tell("title", named.title, found.title);
  tell("artist", named.artist, found.artist);
  return text;
}

/// The columns of the rows and whether the first row is the header.
struct Layout {
  CsvColumns columns{0, 1, 2};
  size_t first = 0;
};

Layout LayoutOf(const std::vector<Row>& rows, const std::optional<CsvColumns>& given,
                const std::string& path, Notices& notices) {
  if (rows.empty()) return {};
  const DeckText deck;
  const CsvColumns named = NamedColumns(rows.front(), deck);
  if (given) {
    const bool header = IsHeader(rows.front(), given->track ? CsvColumns{} : named, given->track);
    return {*given, header ? size_t{1} : size_t{0}};
  }
  if (!IsHeader(rows.front(), named, 0)) return {};
  CsvColumns columns = named;
  FindByValues(rows, columns);
  const std::string found = FoundColumns(rows.front(), named, columns);
  if (!found.empty()) {
    notices.push_back(path + ": the header names no column for " + found +
                      ", as its values tell; --columns names others");
  }
  return {columns, 1};
}

}  // namespace

Album ParseCsv(const std::string& text, const std::string& path, Notices& notices,
               const std::optional<CsvColumns>& given) {
  const std::vector<Row> rows = SplitRows(text, path);
  Album album;
  album.source = path;
  const Layout layout = LayoutOf(rows, given, path, notices);
  const CsvColumns& columns = layout.columns;
  std::string disc_entry;  // the row of track 0, once there is one
  for (size_t i = layout.first; i < rows.size(); ++i) {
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

std::optional<CsvColumns> ParseCsvColumns(const std::string& text, std::string& error) {
  CsvColumns columns;
  size_t column = 0;
  for (size_t start = 0;; ++column) {
    const size_t comma = text.find(',', start);
    const std::string word = CleanText(text.substr(start, comma - start));
    std::optional<size_t>* field = word == "track"    ? &columns.track
                                   : word == "title"  ? &columns.title
                                   : word == "artist" ? &columns.artist
                                                      : nullptr;
    if (field == nullptr && word != "-") {
      error = "a column is track, title, artist or -, not '" + word + "'";
      return std::nullopt;
    }
    if (field != nullptr && field->has_value()) {
      error = "it names the " + word + " twice";
      return std::nullopt;
    }
    if (field != nullptr) *field = column;
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  if (!columns.title) {
    error = "it names no title column";
    return std::nullopt;
  }
  return columns;
}

}  // namespace corvane::titles
