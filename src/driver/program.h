// SPDX-License-Identifier: MIT
#pragma once

#include <ostream>

#include "driver/run_observer.h"
#include "driver/run_options.h"
#include "platform/dos.h"
#include "platform/pc.h"

namespace corvane {

/// Runs the whole program on `dos` and `pc` and returns its exit code: 0 for every stop of its
/// own (usage, settings in force, titles file not found, end of the file, Esc), the code of a
/// Ctrl-Break or a termination signal, or, after writing "corvane: run-time error: <message>" to
/// `err`, that of a run-time error; after "corvane: <message>", kUsageExitCode when `options` ask
/// for what the titles file does not have. `observer` is told what the run does as it goes and,
/// last, how it ended (with the titles to check on the deck). A code the line damaged is named on
/// `err` by its title and character, at the end of the title's console line (see DamageNotices).
int RunCorvane(Dos& dos, Pc& pc, std::ostream& err, RunObserver& observer,
               const RunOptions& options = {});

}  // namespace corvane
