// SPDX-License-Identifier: MIT
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "app/sim_command.h"
#include "app/sim_options.h"
#include "cli/fd_stream.h"
#include "cli/standard_streams.h"
#include "cli/temp_file_cleanup.h"
#include "platform/program_exit.h"
#include "platform/program_voice.h"

int main(int argc, char** argv) {
  corvane::OpenMissingStandardStreams();
  corvane::RemoveTempFilesOnSignals();
  // Standard output through a stream that knows why a write failed, for the message at the end.
  corvane::FdStream out(STDOUT_FILENO);
  try {
    return corvane::RunSimCommand(std::vector<std::string>(argv + 1, argv + argc), out, std::cerr,
                                  corvane::PassConfigFolder,
                                  {isatty(STDOUT_FILENO) == 1, isatty(STDERR_FILENO) == 1});
  } catch (const std::bad_alloc&) {
    corvane::kCorvaneSim.Say(std::cerr, "out of memory");
    return static_cast<int>(corvane::Fault::kOutOfMemory);
  }
}
