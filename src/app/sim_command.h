#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "app/sim_run.h"

namespace corvane {

/// Exit codes of corvane-sim's own failures; every other exit code is the program's.
inline constexpr int kSimWriteError = 1;
inline constexpr int kSimUsageError = 2;

/// corvane-sim with its arguments: the program's console output and then the report on `out`,
/// messages on `err`, the --vcd and --json files written whole or not at all. When the program
/// gets no titles file (any argument count but one, --help, -h, --version) it only shows its
/// usage text or version: nothing is reported and no file is written. An output file that cannot be
/// made is told before the run, which then does not take place.
/// The simulated run finds the settings where a real run would: the variables of this process
/// that name the user's config folder are passed on.
void PassConfigFolder(Simulation& sim);

int RunSimCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                  const SimSetup& setup = {});

}  // namespace corvane
