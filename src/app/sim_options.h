// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/sending_options.h"
#include "cli/command_line.h"
#include "driver/run_options.h"
#include "platform/program_voice.h"

namespace corvane {

/// The voice of corvane-sim's own messages on stderr.
inline constexpr ProgramVoice kCorvaneSim{"corvane-sim"};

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
  bool version = false;             ///< --version, -V: the name, the version and the licence
  /// --tracks LIST, --transmitter DEVICE, --print-settings: what changes in the program's run.
  RunOptions run;
  std::vector<SimStall> stalls;  ///< every --stall, in order
  /// --calibrate, -o FILE: the calibration against the virtual deck, its profile to FILE.
  CalibrationRequest calibration;
  /// --deck-truth FILE: the profile the virtual deck plays, in place of the default deck.
  std::optional<std::string> deck_truth;
  /// The operand after the options, handed to the program unchanged: the one titles file.
  std::vector<std::string> program_args;
  /// Set for a usage error (an unknown option, an option without its file name, no titles file
  /// or more than one): what to tell, without the program's name.
  std::optional<std::string> error;
};

/// The name of an output file that stands for standard output.
inline constexpr const char* kStandardOutput = "-";

/// Reads the command line as CommandLine does: options come before the titles file, and the
/// first operand ends them. A value given as the next argument may not begin with '-' (other
/// than "-" itself), and no value may be empty, so a forgotten file name is not taken from the
/// next option. With --help, --version, --print-settings or --list-decks no titles file is needed;
/// "-" as the titles file is standard input.
SimOptions ParseSimOptions(const std::vector<std::string>& args);

/// The stall of "CODE:MS[@TICK]" (CODE and TICK from 1, MS above 0 and at most 10000); nullopt
/// for anything else.
std::optional<SimStall> ParseStall(const std::string& text);

/// corvane-sim's command line: its usage line, usage errors, help and version.
CommandLine SimCommandLine();

}  // namespace corvane
