// SPDX-License-Identifier: MIT
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/sim_run.h"

namespace corvane {

/// What corvane-sim tells about a run: what the deck shows, how long sending takes and what
/// will go wrong on a real deck.
struct SimReport {
  std::optional<std::string> disc;
  std::map<int, std::string> tracks;
  int64_t presses = 0;
  /// Simulated time of the whole run, start to end.
  MachineTime time = 0;
  int title_cells = 0;
  /// How the titles file was read; nothing when it was not (the usage text, no such file).
  std::optional<TitlesEncoding> encoding;
  std::vector<std::string> warnings;
};

/// The encoding's name and why it was chosen: "KOI8-R, found from the file's bytes".
std::string EncodingText(const TitlesEncoding& encoding);

/// The word --json gives for why an encoding was chosen: "mark", "setting", "found", "default".
const char* EncodingWhyWord(TitlesEncoding::Why why);

SimReport BuildReport(const SimRun& run);

/// A sending time as the report writes it: "<n> min <s.mmm> s", or "<s.mmm> s" under a minute,
/// milliseconds rounded down.
std::string FormatDuration(MachineTime time);

/// The report for people: a line of 79 '=', the titles as the deck shows them (prefixed as the
/// program's console prefixes them), the sending time and key presses, the title cells, the
/// encoding the titles file was read in, the warnings, and the reminder that a deck writes its
/// titles to the disc only at eject.
std::string RenderReport(const SimReport& report);

}  // namespace corvane
