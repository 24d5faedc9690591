// SPDX-License-Identifier: MIT
#include <cstdlib>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "app/sim_command.h"
#include "app/sim_options.h"
#include "cli/temp_file_cleanup.h"
#include "platform/program_exit.h"

int main(int argc, char** argv) {
  corvane::RemoveTempFilesOnSignals();
  try {
    return corvane::RunSimCommand(std::vector<std::string>(argv + 1, argv + argc), std::cout,
                                  std::cerr, corvane::PassConfigFolder);
  } catch (const std::bad_alloc&) {
    corvane::kCorvaneSim.Say(std::cerr, "out of memory");
    return static_cast<int>(corvane::Fault::kOutOfMemory);
  }
}
