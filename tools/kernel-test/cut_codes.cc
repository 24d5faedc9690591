// SPDX-License-Identifier: MIT
// Codes the player cut at their damage, for the kernel's SIRC decoder to read: each is played by
// the real player under its guard on the simulated platform, with the machine stalling where a
// stalled parallel port would have cut it, and the line it left is written to PULSES_FILE as one
// pulse list per code (durations in microseconds, pulse first, on one line). On stdout, as
// expected_scancodes writes them, the frames that went out whole, which the decoder must find:
// a code cut after the frame that made its press gives exactly that frame, and one whose first
// frame was spoiled before the press gives the two after it. The last line is the number of
// codes.
//
//   cut_codes PULSES_FILE

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/sim/simulation.h"
#include "remote/code_guard.h"
#include "remote/code_player.h"
#include "remote/key_codes.h"
#include "remote/line_judge.h"
#include "sirc_scancode.h"

namespace corvane::kernel_test {
namespace {

constexpr uint16_t kPort = 0x378;

struct Cut {
  std::string bits;
  int tick;  ///< the write of the play (from 1) that comes late
  MachineTime length;
};

/// A pulse list of the line's changes: the pieces between them, the last (a space) left out.
/// A piece shorter than a microsecond (the mark the player ends in the tick it came late) is
/// nothing on the line: the pieces around it are one.
std::vector<uint32_t> Pulses(const std::vector<PlayedChange>& changes) {
  std::vector<uint32_t> pieces;
  for (size_t i = 0; i + 1 < changes.size(); ++i) {
    pieces.push_back(
        static_cast<uint32_t>(ToNanoseconds(changes[i + 1].time - changes[i].time) / 1000));
  }
  std::vector<uint32_t> pulses;
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (pieces[i] == 0 && !pulses.empty()) {
      if (i + 1 < pieces.size()) {
        pulses.back() += pieces[++i];
      } else {
        pulses.pop_back();
      }
      continue;
    }
    pulses.push_back(pieces[i]);
  }
  if (pulses.size() % 2 == 0 && !pulses.empty()) pulses.pop_back();
  return pulses;
}

int Main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: cut_codes PULSES_FILE\n");
    return 2;
  }
  const std::string stop(StopCode);
  const std::string a = "10000010" + std::string(KeybCodeSuffix);  // 'A'
  const Cut cuts[] = {
      {stop, 78 + 5, Ms(3)},   // the middle frame's start mark, after the press: cut there
      {stop, 78 + 1, Ms(10)},  // a gap after the press that would part it: cut as it starts
      {stop, 5, Ms(3)},        // the first frame's start mark: that frame skipped
      {a, 2 * 96 + 8, Ms(5)},  // the last frame's second bit space, after the press
  };
  std::ofstream pulses_file(argv[1]);
  for (const Cut& cut : cuts) {
    Simulation sim({}, Simulation::Options{.log_ports = false});
    sim.ScriptStallInPlay(1, cut.tick, cut.length);
    CodePlayer player(sim.pc(), kPort);
    CodeGuard guard(cut.bits);
    const SampleSequence sequence = BuildSampleSequence(cut.bits);
    player.PlaySamples(sequence.data(), sequence.count, &guard);
    const CodeJudgement judgement = JudgeCode(cut.bits, player.line_changes());
    for (const FrameVerdict frame : judgement.frames) {
      if (frame == FrameVerdict::kClean) std::printf("%s\n", Scancode(cut.bits).c_str());
    }
    const std::vector<uint32_t> pulses = Pulses(player.line_changes());
    for (size_t i = 0; i < pulses.size(); ++i) pulses_file << (i ? " " : "") << pulses[i];
    pulses_file << "\n";
  }
  std::printf("%zu\n", std::size(cuts));
  return pulses_file ? 0 : 1;
}

}  // namespace
}  // namespace corvane::kernel_test

int main(int argc, char** argv) {
  return corvane::kernel_test::Main(argc, argv);
}
