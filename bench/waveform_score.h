// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include "recording_port.h"

namespace corvane::bench {

/// What a deck made of a recorded waveform.
struct WaveformScore {
  int presses_recognised = 0;  ///< codes sent that the deck took as a press of their key
  int frames_sent = 0;
  int frames_damaged = 0;
  /// The codes, by their place in the run, that the deck took as no press of their key.
  std::vector<size_t> missed;
};

/// Decodes `writes` with the virtual deck's receiver and matches its presses, in order, against
/// `codes` (bits as sent, three frames each).
WaveformScore ScoreWaveform(const std::vector<StampedWrite>& writes,
                            const std::vector<std::string>& codes);

}  // namespace corvane::bench
