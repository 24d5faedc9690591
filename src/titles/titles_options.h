// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "titles/csv_source.h"
#include "titles/titles_writer.h"

namespace corvane::titles {

/// The command line of corvane-titles.
struct TitlesOptions {
  WriteOptions write;
  std::optional<std::string> output;  ///< -o FILE; standard output without it
  std::string charset;                ///< --charset: the code page of a sheet, playlist or CSV
  std::optional<CsvColumns> columns;  ///< --columns: what the columns of a CSV file hold
  std::optional<int> disc;            ///< --disc: the one disc of a set of audio files
  bool help = false;
  bool version = false;
  std::vector<std::string> sources;  ///< the source: one file or folder, or several audio files
  /// Set for a usage error: what to tell before the usage line.
  std::optional<std::string> error;
};

/// Reads the arguments after the program's name as CommandLine does; options and sources may be
/// mixed, "--" ends the options.
TitlesOptions ParseTitlesOptions(const std::vector<std::string>& args);

/// corvane-titles' command line: its usage line, usage errors, help and version.
CommandLine TitlesCommandLine();

}  // namespace corvane::titles
