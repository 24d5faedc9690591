// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "driver/run_options.h"

namespace corvane {

/// corvane's command line: its options, which come before the titles file, and then the
/// program's own arguments.
struct CorvaneOptions {
  RunOptions run;               ///< what changes in the program's run (--tracks, --transmitter)
  bool yes = false;             ///< --yes: send without asking when the preview warns
  bool quiet = false;           ///< --quiet: nothing of the preview, progress or end report
  bool no_transmitter = false;  ///< --no-transmitter: a real-time run whose codes go nowhere
  bool help = false;            ///< --help, -h: the usage text and then the options
  /// What the program gets: the arguments after the options ("--version" for --version,
  /// "--print-settings" for --print-settings, none for --help). The program itself checks that
  /// there is exactly one titles file.
  std::vector<std::string> program_args;
  /// A usage error (unknown option, missing or wrong value): what to tell.
  std::optional<std::string> error;
};

/// Parses in the GNU manner (getopt_long: "--tracks LIST" or "--tracks=LIST", unambiguous
/// abbreviations); options end at the first argument that is not one, or after "--", so a titles
/// file named like an option is given as "./--yes". A later repetition of an option wins.
CorvaneOptions ParseCorvaneOptions(const std::vector<std::string>& args);

/// "usage: corvane [--tracks LIST] ... <SongTitlesFile>", without a line end.
std::string CorvaneUsageLine();

/// What --help adds after the program's usage text: every option, one or two lines each.
std::string CorvaneOptionsHelp();

}  // namespace corvane
