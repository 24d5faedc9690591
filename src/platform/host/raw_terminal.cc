#include "platform/host/raw_terminal.h"

#include <unistd.h>

namespace corvane {

RawTerminal::RawTerminal(int fd) : fd_(fd), is_terminal_(fd >= 0 && isatty(fd) == 1) {
  if (!is_terminal_ || tcgetattr(fd_, &saved_) != 0) return;
  termios raw = saved_;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  changed_ = tcsetattr(fd_, TCSANOW, &raw) == 0;
}

RawTerminal::~RawTerminal() {
  if (changed_) tcsetattr(fd_, TCSANOW, &saved_);
}

}  // namespace corvane
