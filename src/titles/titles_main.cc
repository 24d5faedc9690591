// SPDX-License-Identifier: MIT
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "cli/temp_file_cleanup.h"
#include "titles/titles_command.h"

int main(int argc, char** argv) {
  corvane::RemoveTempFilesOnSignals();
  try {
    return corvane::titles::RunTitles(std::vector<std::string>(argv + 1, argv + argc), std::cout,
                                      std::cerr);
  } catch (const std::bad_alloc&) {
    corvane::titles::kCorvaneTitles.Say(std::cerr, "out of memory");
    return corvane::titles::kTitlesFailed;
  }
}
