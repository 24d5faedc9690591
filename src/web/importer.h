// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "driver/settings.h"
#include "driver/settings_file.h"
#include "web/music_folder.h"
#include "web/titles_table.h"

namespace corvane::web {

/// What corvane-titles' options would say about an import: the format of a track title and
/// whether to shorten the titles until the disc holds them.
struct ImportOptions {
  std::string format = "%t";
  bool fit = false;
};

/// What decides a titles file's encoding, as corvane reads the file: the settings in force and
/// which of them the settings file's lines set (a CSCodePage set is obeyed, else the code page is
/// found from the bytes), and the locale whose languages a guess prefers.
struct TitlesReading {
  Settings settings;
  SettingsSource source;
  std::string locale;
};

/// An imported table, and what the import noticed or changed, one line each.
struct Imported {
  Disc disc;
  std::vector<std::string> notices;
};

/// Titles from a file the page sent, by the suffix of its `name`: a text source of a kind
/// corvane-titles reads (titles::SourceKinds) through its reader and the titles-file writer,
/// anything else as a titles file, in the encoding corvane reads it in (TitlesEncodingOf with
/// `reading`), a code page found from its bytes named in a notice. A playlist's
/// entries are files of the browser's machine: only those that lie inside `music` are read for
/// their tags. Throws titles::SourceError with corvane-titles' message for a source it cannot use.
Imported ImportUpload(const std::string& name, std::string_view bytes, const ImportOptions& options,
                      const TitlesReading& reading, const MusicFolder& music);

/// Titles from `source`, opened by `music` (MusicFolder::Open) from its path `shown` below the
/// folder: a folder of audio files, an audio file, a sheet, playlist or CSV file, or a titles
/// file (.txt). Every file is opened beneath the music folder: a folder's audio files and a
/// playlist's entries that lead out are left out, as if they could not be read. Throws
/// titles::SourceError. A titles file is read as ImportUpload reads it.
Imported ImportFromMusic(const MusicFolder& music, const UniqueFd& source, const std::string& shown,
                         const ImportOptions& options, const TitlesReading& reading);

/// Whether the page offers the file `name` of the music folder for import: a titles file (.txt)
/// or a source of a kind corvane-titles reads.
bool Importable(const std::string& name);

/// The page's list of files it offers to open (the file input's `accept`): a titles file and
/// every text source corvane-titles reads, ".txt,.cue,...,text/plain".
std::string UploadAccept();

/// The words for what that list holds, for the page's hint: "A titles file, a CUE sheet, ...".
std::string UploadKinds();

}  // namespace corvane::web
