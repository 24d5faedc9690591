// SPDX-License-Identifier: MIT
#pragma once

#include <ostream>

namespace corvane {

/// The descriptor the keys come from, chosen once at start. Standard input when it is a
/// terminal; else the controlling terminal (/dev/tty), so that titles or anything else may come
/// through a pipe while the keys still come from the user; with no terminal at all, none (-1):
/// no key ever waits. A descriptor it opened is closed when it ends.
class KeyboardTerminal {
 public:
  /// A process in the background of its terminal is stopped by the kernel as soon as it takes
  /// the terminal's settings; so it says first, on `notices`, that it needs the terminal.
  explicit KeyboardTerminal(std::ostream& notices);
  ~KeyboardTerminal();
  KeyboardTerminal(const KeyboardTerminal&) = delete;
  KeyboardTerminal& operator=(const KeyboardTerminal&) = delete;

  int fd() const { return fd_; }

 private:
  int fd_ = -1;
  bool opened_ = false;
};

/// True when `fd` is a terminal whose foreground is another process group than the caller's.
bool InBackgroundOf(int fd);

}  // namespace corvane
