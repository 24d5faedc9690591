// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <ostream>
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

/// The command line of corvane-sim: its own options, then the titles file for the program.
struct SimOptions {
  std::optional<std::string> vcd;   ///< --vcd FILE: the port's data lines as a waveform
  std::optional<std::string> json;  ///< --json FILE: the report for scripts
  std::optional<std::string> wav;   ///< --wav FILE: the run as a sound output plays it
  bool help = false;                ///< --help, -h: the options and the program's usage
  bool version = false;             ///< --version: the name, the version and the licence
  bool print_settings = false;      ///< --print-settings: the settings in force, no run
  RunOptions run;  ///< --tracks LIST, --transmitter DEVICE: what changes in the program's run
  /// The operands after the options, handed to the program unchanged: the one titles file.
  std::vector<SimStall> stalls;  ///< every --stall, in order
  std::vector<std::string> program_args;
  /// Set for a usage error (an unknown option, an option without its file name, no titles file
  /// or more than one): what to tell, without the program's name.
  std::optional<std::string> error;
};

/// The name of an output file that stands for standard output.
inline constexpr const char* kStandardOutput = "-";

/// Parses the way GNU programs do (getopt_long): options come before the titles file, a value
/// follows its option as the next argument or after '=' (`--vcd FILE`, `--vcd=FILE`), long
/// options may be shortened while they stay unambiguous, "--" ends the options, and a later
/// repetition of an option wins. A value given as the next argument may not begin with '-'
/// (other than "-" itself), so a forgotten file name is not taken from the next option. With
/// --help, --version or --print-settings no titles file is needed; "-" as the titles file is
/// standard input.
SimOptions ParseSimOptions(const std::vector<std::string>& args);

/// The stall of "CODE:MS[@TICK]" (CODE and TICK from 1, MS above 0 and at most 10000); nullopt
/// for anything else.
std::optional<SimStall> ParseStall(const std::string& text);

/// The option list of --help, one line per option, from the same table the parser reads.
void WriteSimOptionHelp(std::ostream& out);

/// True when the program is given a titles file, and so sends titles there is a report on; false
/// when the one operand is one the program answers itself (--help, -h, --version after "--").
bool SendsTitles(const SimOptions& options);

}  // namespace corvane
