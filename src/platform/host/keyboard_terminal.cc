// SPDX-License-Identifier: MIT
#include "platform/host/keyboard_terminal.h"

#include <fcntl.h>
#include <unistd.h>

#include "platform/program_voice.h"

namespace corvane {

KeyboardTerminal::KeyboardTerminal(std::ostream& notices) {
  if (isatty(STDIN_FILENO) == 1) {
    fd_ = STDIN_FILENO;
  } else {
    fd_ = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    opened_ = fd_ >= 0;
  }
  if (InBackgroundOf(fd_)) {
    kCorvane.Say(notices,
                 "needs the terminal for its keys; it waits until you bring it to the foreground "
                 "with fg");
  }
}

KeyboardTerminal::~KeyboardTerminal() {
  if (opened_) close(fd_);
}

bool InBackgroundOf(int fd) {
  if (fd < 0 || isatty(fd) != 1) return false;
  const pid_t foreground = tcgetpgrp(fd);
  return foreground > 0 && foreground != getpgrp();
}

}  // namespace corvane
