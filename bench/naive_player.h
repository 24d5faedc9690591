// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "recording_port.h"
#include "waveform_score.h"

namespace corvane::bench {

/// The baseline: each code's samples written by a plain clock_nanosleep to every tick's absolute
/// deadline, at the caller's priority with the default timer slack, after `delay_ms` of rest.
/// Returns the lateness of every tick; each code's window goes to `windows`.
std::vector<int64_t> PlayNaively(const std::vector<std::string>& codes, int delay_ms,
                                 RecordingPort& port, std::vector<SendWindow>& windows);

}  // namespace corvane::bench
