// SPDX-License-Identifier: MIT
#include "titles/source_kind.h"

#include <filesystem>

#include "titles/audio_source.h"
#include "titles/csv_source.h"
#include "titles/cue_source.h"
#include "titles/playlist_source.h"
#include "titles/source_file.h"

namespace corvane::titles {

Album ReadSource(const std::vector<std::string>& sources, const SourceOptions& options,
                 Notices& notices) {
  const std::string& charset = options.charset;
  for (const std::string& source : sources) {
    if (!IsAudioFileName(source) && sources.size() > 1) {
      throw SourceError(source + ": only audio files can be given together; a sheet, playlist, " +
                        "CSV file or folder comes alone");
    }
  }
  const std::string& first = sources.front();
  std::error_code error;
  if (options.columns && std::filesystem::is_directory(first, error)) {
    throw SourceError(first + ": --columns names the columns of a CSV file, and this is none");
  }
  if (std::filesystem::is_directory(first, error)) {
    return ReadAudioFolder(first, notices, options.in_given_order);
  }
  if (!std::filesystem::exists(first, error)) ReadWholeFile(first);  // throws with the reason
  const std::string suffix = LowerSuffix(first);
  if (options.columns && suffix != "csv") {
    throw SourceError(first + ": --columns names the columns of a CSV file, and this is none");
  }
  if (suffix == "cue") return ReadCueSheet(first, charset, notices);
  if (suffix == "m3u" || suffix == "m3u8") return ReadPlaylist(first, charset, notices);
  if (suffix == "csv") return ReadCsv(first, charset, notices, options.columns);
  if (IsAudioFileName(first)) return ReadAudioFiles(sources, "", notices, options.in_given_order);
  throw SourceError(first + ": unsupported kind of file; corvane-titles reads CUE sheets, M3U " +
                    "and M3U8 playlists, CSV files, folders and FLAC, MP3, Ogg Vorbis, Opus, " +
                    "M4A and WAV files");
}

}  // namespace corvane::titles
