// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "titles/album.h"
#include "titles/audio_source.h"
#include "titles/csv_source.h"

namespace corvane::titles {

/// Whether the file an entry of a source names (a playlist's track) may be read for its tags;
/// corvane-web reads none outside its music folder. Every file may when it is empty.
using EntryCheck = std::function<bool(const std::string& file)>;

/// What a reader is told besides the source's text, the same whoever reads it: corvane-titles
/// from its command line, corvane-web from the page's import.
struct SourceContext {
  /// The code page of a text source, as CSCodePage names it ("Win1250", "KOI8-R"); empty when
  /// it is found from the bytes.
  std::string charset;
  /// The locale whose language's code pages are preferred when the code page is found
  /// ("cs_CZ.UTF-8"): the one in force for corvane-titles, none for a file a browser sent.
  std::string locale;
  /// How the user names another character set than the one found ("--charset"), said after it;
  /// empty where there is no way.
  std::string charset_option;
  std::optional<CsvColumns> columns;  ///< --columns: of a CSV file
  EntryCheck may_read;
  AudioChoice audio;  ///< --renumber and --disc: how audio files are ordered and taken
};

/// The album of a text source's UTF-8 `text`, named `name` in messages (and, for a playlist,
/// the place its relative entries are found from). Throws SourceError naming `name`.
using ParseText = Album (*)(const std::string& text, const std::string& name,
                            const SourceContext& context, Notices& notices);

/// One kind of source corvane-titles reads, and corvane-web imports. The help, the messages,
/// the page's list of files to open and every reader's choice of kind follow from the rows.
struct SourceKind {
  /// The suffixes of its files, in lower case and without the dot; the unused ones empty.
  std::array<std::string_view, 2> suffixes;
  std::string_view one;  ///< the help's words for one: "a CUE sheet"; empty for an audio file
  /// The words for all of them: "CUE sheets"; for an audio file its format alone ("FLAC"), as
  /// a list says "FLAC, MP3 and WAV files".
  std::string_view many;
  /// The short word for it ("sheet"), or empty for an audio file; kinds may share one.
  std::string_view word;
  /// The reader of its text; nullptr for an audio file, whose tags are read from the file.
  ParseText parse;
  bool takes_columns = false;  ///< --columns names its columns
};

/// Every kind: the text sources, then the audio files whose tags are read.
std::span<const SourceKind> SourceKinds();

/// The kind of the file `path` by its suffix (in any case), or nullptr for one of no kind.
const SourceKind* SourceKindOf(const std::string& path);

/// The kind of `path` when it is a text source (a sheet, playlist or CSV file), else nullptr.
const SourceKind* TextSourceOf(const std::string& path);

/// Whether `path` names an audio file whose tags are read (FLAC, MP3, Ogg Vorbis, Opus, M4A,
/// WAV), by its suffix.
bool IsAudioFileName(const std::string& path);

/// The text sources' short words after one article, and `more` last: "a sheet, playlist or CSV
/// file"; with "folder", "a sheet, playlist, CSV file or folder".
std::string SourceWords(std::string_view more = {});

/// The text sources, one of each, joined by ", " and the last by `last`: "a CUE sheet, ..., a
/// CSV file".
std::string TextSourcesOne(std::string_view last = ", ");

/// What corvane-titles reads, for a message: "CUE sheets, ..., CSV files, folders and FLAC, ...
/// and WAV files".
std::string EveryKindMany();

}  // namespace corvane::titles
