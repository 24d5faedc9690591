#pragma once

#include <cstdint>
#include <deque>
#include <functional>

#include "platform/host/key_decoder.h"
#include "platform/host/raw_terminal.h"

namespace corvane {

/// The keyboard read from a descriptor. A terminal is put into key-at-a-time mode for the life
/// of the keyboard and its escape sequences read as extended keys (KeyDecoder). Any other input
/// (a pipe, a file) is bytes that are keys already waiting, taken as they are; at its end, and
/// with no descriptor (-1), no key waits.
class Keyboard {
 public:
  explicit Keyboard(int fd);
  Keyboard(const Keyboard&) = delete;
  Keyboard& operator=(const Keyboard&) = delete;

  /// True when a key is waiting; never blocks.
  bool KeyPressed();
  /// Takes the next key, waiting for one. 0 when no key can come any more, or when a signal
  /// arrived during the wait and `interrupted` says so.
  uint8_t ReadKey(const std::function<bool()>& interrupted);

 private:
  /// Reads whatever the descriptor holds now, without blocking.
  void ReadAvailable();
  /// Waits up to `timeout_ms` (-1: no limit) for input; false when a signal cut the wait short.
  bool WaitForInput(int timeout_ms);
  int MillisecondsUntilDecided() const;
  bool KeyWaiting();
  uint8_t TakeKey();

  int fd_;
  RawTerminal terminal_;
  bool ended_;
  KeyDecoder decoder_;
  std::deque<uint8_t> plain_keys_;
};

}  // namespace corvane
