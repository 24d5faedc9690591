// SPDX-License-Identifier: MIT
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "platform/program_voice.h"

namespace corvane::titles {

/// The voice of corvane-titles' messages on stderr.
inline constexpr ProgramVoice kCorvaneTitles{"corvane-titles"};

/// Exit codes of corvane-titles.
enum TitlesExit { kTitlesDone = 0, kTitlesFailed = 1, kTitlesUsageError = 2 };

/// Runs corvane-titles with `args` (without the program's name): reads the source, writes the
/// titles file to -o FILE (whole or not at all) or else to `out`, and tells what it noticed,
/// changed or could not do on `err`, each line beginning "corvane-titles: ". Nothing reaches
/// `out` unless the whole file was made.
int RunTitles(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace corvane::titles
