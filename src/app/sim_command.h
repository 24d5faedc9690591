// SPDX-License-Identifier: MIT
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "app/sim_run.h"

namespace corvane {

/// Exit codes of corvane-sim's own failures; every other exit code is the program's.
inline constexpr int kSimFileError = 1;
inline constexpr int kSimUsageError = 2;

/// Which of corvane-sim's streams reach a terminal.
struct SimTerminals {
  bool out = false;
  bool err = false;
};

/// corvane-sim with its arguments. The program's console output and then the report go to `out`
/// (to `err` when an output file is "-" and so takes `out`), corvane-sim's messages, each
/// prefixed "corvane-sim: ", go to `err`, and the --vcd and --json files are written as
/// OutputFile writes them. Exit codes: 2 for a usage error, before anything runs; 1 when an output
/// file cannot be written (found before the run where it can be) or the titles file cannot be
/// opened (the program's own console is still shown, no report and no file), and when `out`
/// could not be written ("corvane-sim: cannot write standard output: <cause>"); otherwise the
/// program's. On a terminal (`terminals`) the program's console shows a title's control bytes as
/// stand-ins, as corvane's does, so that a titles file cannot drive the user's terminal.
int RunSimCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                  const SimSetup& setup = {}, SimTerminals terminals = {});

}  // namespace corvane
