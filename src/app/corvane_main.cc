// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <unistd.h>

#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "app/corvane_command.h"
#include "cli/standard_streams.h"
#include "platform/program_exit.h"
#include "platform/program_voice.h"

namespace {

/// The controlling terminal, for the question before sending, when the process may read it (it
/// is in the foreground); -1 otherwise.
int QuestionTerminal() {
  const int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (tty >= 0 && tcgetpgrp(tty) == getpgrp()) return tty;
  if (tty >= 0) ::close(tty);
  return -1;
}

int Corvane(const std::vector<std::string>& args) {
  corvane::CorvaneSetup setup;
  setup.err_terminal = isatty(STDERR_FILENO) == 1;
  setup.err_is_console = setup.err_terminal && isatty(STDOUT_FILENO) == 1;
  setup.question_tty = QuestionTerminal();
  const int exit_code = corvane::RunCorvaneCommand(args, setup);
  if (setup.question_tty >= 0) ::close(setup.question_tty);
  return exit_code;
}

}  // namespace

int main(int argc, char** argv) {
  corvane::OpenMissingStandardStreams();
  try {
    return Corvane(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::bad_alloc&) {  // the platform itself could not be set up
    corvane::kCorvane.Say(std::cerr, "run-time error: out of memory");
    return static_cast<int>(corvane::Fault::kOutOfMemory);
  }
}
