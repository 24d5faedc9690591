#pragma once

#include <termios.h>

namespace corvane {

/// While alive, a terminal hands over each key as it is typed, without echoing it; Ctrl-C still
/// raises SIGINT. The exact settings found are put back at the end. On a descriptor that is no
/// terminal nothing changes.
class RawTerminal {
 public:
  explicit RawTerminal(int fd);
  ~RawTerminal();
  RawTerminal(const RawTerminal&) = delete;
  RawTerminal& operator=(const RawTerminal&) = delete;

  /// True when `fd` is a terminal (its settings were changed, or could not be).
  bool is_terminal() const { return is_terminal_; }

 private:
  int fd_;
  bool is_terminal_;
  bool changed_ = false;
  termios saved_{};
};

}  // namespace corvane
