// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include "app/sim_run.h"

namespace corvane {

/// What will go wrong on a real deck, in this order: a PortLPT that is no standard
/// parallel-port address (the virtual deck sits on any address, a real port does not); a run
/// that sends no title at all (an empty titles file); the hints
/// on the titles file (TitleHints); then for each title in track order the
/// characters the deck gets as '?' or as a space and a stored title that differs from the typed
/// one; equal codes merged into one press; titles beyond the disc's title cells; then the
/// deck's own warnings. Timed warnings begin with "<ms> ms: ", as the deck's do. Every text is
/// plain ASCII: bytes outside it are written as \xNN.
std::vector<std::string> ReportWarnings(const SimRun& run);

}  // namespace corvane
