// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "titles/csv_source.h"
#include "titles/titles_writer.h"

namespace corvane::titles {

/// The command line of corvane-titles.
struct TitlesOptions {
  WriteOptions write;
  std::optional<std::string> output;  ///< -o FILE; standard output without it
  std::string charset;                ///< --charset: the code page of a sheet, playlist or CSV
  std::optional<CsvColumns> columns;  ///< --columns: what the columns of a CSV file hold
  bool help = false;
  bool version = false;
  std::vector<std::string> sources;  ///< the source: one file or folder, or several audio files
  /// Set for a usage error: what to tell before the usage line.
  std::optional<std::string> error;
};

inline constexpr const char* kTitlesUsage = "usage: corvane-titles [OPTION]... SOURCE...\n";

inline constexpr const char* kTitlesHelp =
    "usage: corvane-titles [OPTION]... SOURCE...\n"
    "Writes a Corvane titles file from a CUE sheet, an M3U or M3U8 playlist, a CSV file,\n"
    "a folder of audio files or a list of audio files.\n"
    "\n"
    "  -f, --format FORMAT     what a track title is made of (default %t): %t title,\n"
    "                          %a artist, %n track number, %A album artist, %% a percent sign\n"
    "  -d, --disc-title TEXT   the disc title, instead of the source's\n"
    "  -D, --no-disc-title     no disc title\n"
    "  -n, --first-track N     the source's first track becomes track N (1 to 255)\n"
    "      --renumber          number the tracks 1, 2, 3... (from --first-track) in the order\n"
    "                          the source gives them or the files are given or found\n"
    "  -o, --output FILE       write the titles file to FILE (whole or not at all)\n"
    "      --fit               shorten the longest titles until the disc holds them all\n"
    "      --charset NAME      the character set of a sheet, playlist or CSV (e.g. windows-1250)\n"
    "      --columns LIST      what each column of a CSV file holds, in order: track, title,\n"
    "                          artist, or - for one to pass over (e.g. -,track,artist,title)\n"
    "  -h, --help              show this help\n"
    "  -V, --version           show the version\n";

/// Parses the arguments after the program's name with getopt_long: options and sources may be
/// mixed, "--" ends the options.
TitlesOptions ParseTitlesOptions(const std::vector<std::string>& args);

}  // namespace corvane::titles
