// SPDX-License-Identifier: MIT
#include <unistd.h>

#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "cli/fd_stream.h"
#include "cli/standard_streams.h"
#include "cli/temp_file_cleanup.h"
#include "titles/titles_command.h"

int main(int argc, char** argv) {
  corvane::OpenMissingStandardStreams();
  corvane::RemoveTempFilesOnSignals();
  // Standard output through a stream that knows why a write failed, for the message.
  corvane::FdStream out(STDOUT_FILENO);
  try {
    return corvane::titles::RunTitles(std::vector<std::string>(argv + 1, argv + argc), out,
                                      std::cerr);
  } catch (const std::bad_alloc&) {
    corvane::titles::kCorvaneTitles.Say(std::cerr, "out of memory");
    return corvane::titles::kTitlesFailed;
  }
}
