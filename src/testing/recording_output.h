// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/machine_time.h"
#include "platform/sim/simulation.h"
#include "remote/code_output.h"

namespace corvane::test {

/// Timer cycles per sample while a code plays (600.08 microseconds).
inline constexpr MachineTime kCyclesPerSample = 716;

/// How long `code` takes to play with `frames` frames: each of 48 samples plus 2 for every '0'
/// and 3 for every other character.
constexpr MachineTime PlayingTime(std::string_view code, int frames = 3) {
  const auto zeros = static_cast<MachineTime>(std::count(code.begin(), code.end(), '0'));
  const auto others = static_cast<MachineTime>(code.size()) - zeros;
  return frames * (48 + 2 * zeros + 3 * others) * kCyclesPerSample * kUnitsPerCycle;
}

/// One code as sent: the simulated time at which it began to play, its bits, and its frames.
struct SentCode {
  MachineTime time;
  std::string code;
  int frames = 3;

  friend bool operator==(const SentCode&, const SentCode&) = default;
};

/// A CodeOutput on the simulated PC that takes the time a real send takes: it waits the command
/// delay through Dos::Delay, notes the code, then lets the simulated clock run for the code's
/// playing time. Waits and keys scripted during a code therefore fall where they would.
class RecordingOutput final : public CodeOutput {
 public:
  RecordingOutput(Simulation& sim, uint16_t command_delay)
      : sim_(sim), command_delay_(command_delay) {}

  void SendCode(std::string_view code) override { SendShaped(code, {3, command_delay_, {}}); }
  void SendShaped(std::string_view code, const CodeShape& shape) override {
    sim_.dos().Delay(shape.pause_ms);
    sent_.push_back({sim_.now(), std::string(code), shape.frames});
    sim_.AdvanceTo(sim_.now() + PlayingTime(code, shape.frames));
  }

  const std::vector<SentCode>& sent() const { return sent_; }

  /// The codes alone, in the order sent.
  std::vector<std::string> codes() const {
    std::vector<std::string> result;
    for (const SentCode& s : sent_) result.push_back(s.code);
    return result;
  }

 private:
  Simulation& sim_;
  uint16_t command_delay_;
  std::vector<SentCode> sent_;
};

/// The rendering of a wait of `ms` milliseconds in a Trace.
inline std::string WaitOf(uint16_t ms) {
  return "wait " + std::to_string(ms);
}

/// Codes and waits in the order they happened: a code as its bits, a wait as WaitOf(ms).
inline std::vector<std::string> Trace(const Simulation& sim, const RecordingOutput& out) {
  std::vector<std::pair<MachineTime, std::string>> events;
  for (const Simulation::Wait& w : sim.waits()) events.emplace_back(w.start, WaitOf(w.ms));
  for (const SentCode& s : out.sent()) events.emplace_back(s.time, s.code);
  std::stable_sort(events.begin(), events.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> result;
  for (auto& e : events) result.push_back(std::move(e.second));
  return result;
}

}  // namespace corvane::test
