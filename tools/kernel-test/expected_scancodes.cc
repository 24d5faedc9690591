// SPDX-License-Identifier: MIT
// The frames the kernel's SIRC decoder must find in a run of corvane: runs the program on the
// simulated platform with the given arguments, in the current folder (its Corvane.ini and
// titles file), and writes every frame of every code it sends, in order, one line each, as
// lirc_scancodes writes what the kernel decoded: "sony12:<address << 16 | command>" or
// "sony20:<address << 16 | extended << 8 | command>", in hex. The last line is the number of
// codes. With CONSOLE_FILE, the program's console output goes there. Exit status: the program's.
//
//   expected_scancodes TITLES_FILE [CONSOLE_FILE]

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "driver/program.h"
#include "platform/disk/disk_files.h"
#include "platform/sim/simulation.h"
#include "remote/frame_builder.h"
#include "sirc_scancode.h"
#include "transmit/sim/transmitter_twins.h"

namespace {

class Codes final : public corvane::RunObserver {
 public:
  void OnCode(const corvane::SentCode& code) override { sent.emplace_back(code.bits); }
  std::vector<std::string> sent;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: expected_scancodes TITLES_FILE [CONSOLE_FILE]\n");
    return 2;
  }
  corvane::DiskFiles disk;
  corvane::Simulation sim({argv[1]}, corvane::Simulation::Options{.log_ports = false});
  sim.ReadFilesFrom(&disk);
  corvane::UseTransmitterTwins(sim);
  Codes codes;
  const int status = corvane::RunCorvane(sim.dos(), sim.pc(), std::cerr, codes);
  for (const std::string& code : codes.sent) {
    for (int i = 0; i < corvane::kFrameRepetitions; ++i)
      std::printf("%s\n", corvane::kernel_test::Scancode(code).c_str());
  }
  std::printf("%zu\n", codes.sent.size());
  if (argc == 3) std::ofstream(argv[2], std::ios::binary) << sim.console();
  return status;
}
