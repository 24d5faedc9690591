#include <cstdlib>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "app/sim_command.h"
#include "app/temp_file_cleanup.h"
#include "platform/program_exit.h"

namespace {

/// The simulated run finds the settings where a real run would: the variables that name the
/// user's config folder are passed on.
void PassConfigFolder(corvane::Simulation& sim) {
  for (const char* name : {"XDG_CONFIG_HOME", "HOME"}) {
    if (const char* value = std::getenv(name)) sim.SetEnv(name, value);
  }
}

}  // namespace

int main(int argc, char** argv) {
  corvane::RemoveTempFilesOnSignals();
  try {
    return corvane::RunSimCommand(std::vector<std::string>(argv + 1, argv + argc), std::cout,
                                  std::cerr, PassConfigFolder);
  } catch (const std::bad_alloc&) {
    std::cerr << "corvane-sim: out of memory\n";
    return static_cast<int>(corvane::Fault::kOutOfMemory);
  }
}
