// SPDX-License-Identifier: MIT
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

  /// Puts the settings found back now (before the process stops for the user).
  void Restore();
  /// Takes key-at-a-time mode again, from the settings found at the start.
  void Apply();

 private:
  int fd_;
  bool is_terminal_;
  bool saved_ok_ = false;
  bool changed_ = false;
  termios saved_{};
};

}  // namespace corvane
