#pragma once

#include <optional>
#include <string>
#include <vector>

#include "driver/run_options.h"

namespace corvane {

/// --stall CODE:MS[@TICK]: the machine stalls for MS milliseconds (a decimal) when the CODE-th
/// play of the run is at its TICK-th tick (by default the 5th, the end of the first start mark).
struct SimStall {
  int code = 0;
  double ms = 0;
  int tick = 5;

  friend bool operator==(const SimStall&, const SimStall&) = default;
};

/// The command line of corvane-sim: its own options, then the program's arguments.
struct SimOptions {
  std::optional<std::string> vcd;   ///< --vcd FILE: the port's data register as a waveform
  std::optional<std::string> json;  ///< --json FILE: the report for scripts
  /// --tracks LIST, --transmitter DEVICE: what changes in the program's run
  RunOptions run;
  std::vector<SimStall> stalls;  ///< every --stall, in order
  /// Everything after the options, handed to the program unchanged; the program itself checks
  /// that there is exactly one.
  std::vector<std::string> program_args;
  /// Set for a usage error (an option without its file name, an unknown option): what to tell.
  std::optional<std::string> error;
};

/// The usage line of corvane-sim's own options.
inline constexpr const char* kSimUsage =
    "usage: corvane-sim [--vcd FILE] [--json FILE] [--tracks LIST] [--transmitter DEVICE] "
    "[--stall CODE:MS[@TICK]]... "
    "<SongTitlesFile>";

/// Options come first and end at the first argument that does not begin with '-', after "--", or
/// at one of the program's own requests (--help, -h, --version) or options (--transmitter
/// DEVICE), which go to the program as they are; a later repetition of an option wins. An option's
/// file name may not begin with "--", so a forgotten name is not taken from the next option.
SimOptions ParseSimOptions(const std::vector<std::string>& args);

/// The stall of "CODE:MS[@TICK]" (CODE and TICK from 1, MS above 0 and at most 10000); nullopt
/// for anything else.
std::optional<SimStall> ParseStall(const std::string& text);

/// True when the program is given one titles file, and so sends titles there is a report on;
/// false when it only shows its usage text or its version.
bool SendsTitles(const SimOptions& options);

}  // namespace corvane
