// SPDX-License-Identifier: MIT
#pragma once

// Helpers for the remote-code tests: compact renderings of samples and of what a play put on
// the port, so that a test compares a whole record at once.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/sim/simulation.h"
#include "remote/code_player.h"
#include "remote/frame_builder.h"

namespace corvane::test {

/// Machine time from one sample to the next: one tick at the player's rate.
inline constexpr MachineTime kSamplePeriod = CodePlayer::SampleDivisor * kUnitsPerCycle;

/// Samples as runs of equal bytes in hex, a run longer than one with its length:
/// "FF*4 00 FF 00*44".
inline std::string RenderSamples(const uint8_t* samples, size_t count) {
  std::string text;
  for (size_t i = 0; i < count;) {
    size_t run = 1;
    while (i + run < count && samples[i + run] == samples[i]) ++run;
    char piece[16];
    std::snprintf(piece, sizeof piece, run > 1 ? "%02X*%zu" : "%02X", samples[i], run);
    if (!text.empty()) text += ' ';
    text += piece;
    i += run;
  }
  return text;
}

inline std::string RenderSamples(const std::vector<uint8_t>& samples) {
  return RenderSamples(samples.data(), samples.size());
}

inline std::string RenderSamples(const SampleSequence& sequence) {
  return RenderSamples(sequence.data(), sequence.count);
}

/// The writes to `port` in the log, in order.
inline std::vector<PortWrite> WritesTo(const std::vector<PortWrite>& log, uint16_t port) {
  std::vector<PortWrite> writes;
  for (const PortWrite& w : log) {
    if (w.port == port) writes.push_back(w);
  }
  return writes;
}

/// The bytes of `writes`, in order.
inline std::vector<uint8_t> Values(const std::vector<PortWrite>& writes) {
  std::vector<uint8_t> values;
  for (const PortWrite& w : writes) values.push_back(w.value);
  return values;
}

/// The samples of `sequence` as a vector, to compare with the values a port received.
inline std::vector<uint8_t> Samples(const SampleSequence& sequence) {
  return {sequence.data(), sequence.data() + sequence.count};
}

}  // namespace corvane::test
