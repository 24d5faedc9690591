// SPDX-License-Identifier: MIT
#include "platform/host/raw_terminal.h"

#include <unistd.h>

namespace corvane {

RawTerminal::RawTerminal(int fd) : fd_(fd), is_terminal_(fd >= 0 && isatty(fd) == 1) {
  saved_ok_ = is_terminal_ && tcgetattr(fd_, &saved_) == 0;
  Apply();
}

RawTerminal::~RawTerminal() {
  Restore();
}

void RawTerminal::Apply() {
  if (!saved_ok_) return;
  termios raw = saved_;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  changed_ = tcsetattr(fd_, TCSANOW, &raw) == 0 || changed_;
}

void RawTerminal::Restore() {
  if (changed_) tcsetattr(fd_, TCSANOW, &saved_);
  changed_ = false;
}

}  // namespace corvane
