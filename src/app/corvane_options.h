// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/sending_options.h"
#include "cli/command_line.h"
#include "driver/run_options.h"

namespace corvane {

/// corvane's command line: its options, which come before the titles file, and then the
/// program's own arguments.
struct CorvaneOptions {
  /// What changes in the program's run (--tracks, --transmitter, --print-settings).
  RunOptions run;
  bool yes = false;             ///< --yes: send without asking when the preview warns
  bool quiet = false;           ///< --quiet: nothing of the preview, progress or end report
  bool no_transmitter = false;  ///< --no-transmitter: a real-time run whose codes go nowhere
  /// --calibrate, -o FILE: the calibration in place of a titles file, its profile to FILE.
  CalibrationRequest calibration;
  bool help = false;     ///< --help, -h: the usage text and then the options
  bool version = false;  ///< --version, -V: the name, the version and the licence
  /// What the program gets: the arguments after the options (none for --help). The program
  /// itself checks that there is exactly one titles file, as the DOS program did.
  std::vector<std::string> program_args;
  /// A usage error (unknown option, missing or wrong value): what to tell.
  std::optional<std::string> error;
};

/// Reads the command line as CommandLine does; options end at the first argument that is not
/// one, or after "--", so a titles file named like an option is given as "./--yes" or after
/// "--".
CorvaneOptions ParseCorvaneOptions(const std::vector<std::string>& args);

/// corvane's command line: its usage line, usage errors, help and version.
CommandLine CorvaneCommandLine();

}  // namespace corvane
