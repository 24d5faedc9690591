// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "titles/album.h"
#include "titles/csv_source.h"

namespace corvane::titles {

/// How the sources are read, as the command line says.
struct SourceOptions {
  std::string charset;                ///< --charset: of a sheet, playlist or CSV file
  std::optional<CsvColumns> columns;  ///< --columns: of a CSV file
  /// --renumber: audio files stay in the order given or found, whatever their track numbers.
  bool in_given_order = false;
};

/// Reads the album that `sources` name, chosen by what they are: a folder of audio files; a CUE
/// sheet (.cue), a playlist (.m3u, .m3u8) or a CSV file (.csv); or one or more audio files. Throws
/// SourceError for an unsupported kind of file, a mix of kinds, and columns named for a source
/// that is no CSV file.
Album ReadSource(const std::vector<std::string>& sources, const SourceOptions& options,
                 Notices& notices);

}  // namespace corvane::titles
