// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>

#include "platform/host/raw_terminal.h"
#include "platform/host/terminal_reader.h"

namespace corvane {

/// The keyboard read from a descriptor. A terminal is put into key-at-a-time mode for the life
/// of the keyboard, read as its bytes arrive (TerminalReader) and its escape sequences read as
/// extended keys (KeyDecoder). Any other input (a pipe, a file) is bytes that are keys already
/// waiting, taken as they are; at its end, and with no descriptor (-1), no key waits.
class Keyboard {
 public:
  explicit Keyboard(int fd);
  Keyboard(const Keyboard&) = delete;
  Keyboard& operator=(const Keyboard&) = delete;

  /// True when a key is waiting; never blocks.
  bool KeyPressed();
  /// Takes the next key, waiting for one. 0 when no key can come any more, or when a signal
  /// arrived during the wait and `interrupted` says so. `interrupted` may look only at what a
  /// signal of the SignalsBlocked set changes.
  uint8_t ReadKey(const std::function<bool()>& interrupted);

  /// Puts the terminal's settings back as they were found, for the time the process is stopped.
  void ReleaseTerminal() { terminal_.Restore(); }
  /// Takes the terminal into key-at-a-time mode again (after the process was continued; a shell
  /// puts its own settings back while a job is stopped).
  void RetakeTerminal() { terminal_.Apply(); }

 private:
  /// Reads whatever a descriptor that is no terminal holds now, without blocking.
  void ReadAvailable();
  /// Waits up to `timeout_ms` (-1: no limit) for input, or until `interrupted` holds.
  void WaitForInput(int timeout_ms, const std::function<bool()>& interrupted);
  int MillisecondsUntilDecided() const;
  bool KeyWaiting();
  uint8_t TakeKey();
  bool ended() const { return reader_ ? reader_->ended() : ended_; }

  int fd_;
  RawTerminal terminal_;
  bool ended_;
  std::unique_ptr<TerminalReader> reader_;  ///< on a terminal only
  std::deque<uint8_t> plain_keys_;
};

}  // namespace corvane
