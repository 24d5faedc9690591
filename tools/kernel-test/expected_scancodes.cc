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

namespace {

/// Bits `first` to `first + count - 1` of `code`, least significant first, as a number.
unsigned Field(std::string_view code, size_t first, size_t count) {
  unsigned value = 0;
  for (size_t i = 0; i < count && first + i < code.size(); ++i) {
    if (code[first + i] != '0') value |= 1u << i;
  }
  return value;
}

/// A SIRC frame as the kernel's decoder reports it: 7 command bits, 5 address bits and, in a
/// 20-bit frame, 8 extended bits.
std::string Scancode(std::string_view code) {
  const unsigned command = Field(code, 0, 7);
  const unsigned address = Field(code, 7, 5);
  const unsigned extended = code.size() == 20 ? Field(code, 12, 8) : 0;
  char text[32];
  std::snprintf(text, sizeof text, "sony%zu:%06x", code.size(),
                address << 16 | extended << 8 | command);
  return text;
}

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
  Codes codes;
  const int status = corvane::RunCorvane(sim.dos(), sim.pc(), std::cerr, codes);
  for (const std::string& code : codes.sent) {
    for (int i = 0; i < corvane::kFrameRepetitions; ++i)
      std::printf("%s\n", Scancode(code).c_str());
  }
  std::printf("%zu\n", codes.sent.size());
  if (argc == 3) std::ofstream(argv[2], std::ios::binary) << sim.console();
  return status;
}
