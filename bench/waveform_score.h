// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "recording_port.h"

namespace corvane::bench {

/// When a code was sent: from the call that sent it to its return, on the clock of the writes.
struct SendWindow {
  int64_t start_ns;
  int64_t end_ns;
};

/// What a deck made of a recorded waveform, code by code.
struct WaveformScore {
  int presses_recognised = 0;  ///< codes the deck took as exactly one press of their key
  int frames_sent = 0;
  int frames_damaged = 0;
  /// The codes, by their place in the run, that the deck took as no press of their key, as two
  /// presses of it or more, and those during which it took another key.
  std::vector<size_t> missed;
  std::vector<size_t> doubled;
  std::vector<size_t> wrong;
};

/// Decodes `writes` with the virtual deck's receiver and gives each press to the code whose
/// window (`windows[k]` for `codes[k]`, bits as sent, three frames each) it began in.
WaveformScore ScoreWaveform(const std::vector<StampedWrite>& writes,
                            const std::vector<std::string>& codes,
                            const std::vector<SendWindow>& windows);

}  // namespace corvane::bench
