// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/host/key_decoder.h"

namespace corvane {

/// Reads a terminal on a thread of its own, so every byte is timed from its arrival, not from
/// the moment the program looks: a lone Esc that came while a code played is a key at the next
/// look, however long ago it came, and the bytes of an escape sequence that come together stay
/// together however late the program looks. An Esc that ends a read which filled the buffer is
/// held until the next read shows whether more bytes were already waiting behind it: in a key
/// flood the kernel splits sequences there, and the rest belongs to that Esc. The thread keeps
/// the program's handled signals blocked, so they reach the program's thread.
class TerminalReader {
 public:
  explicit TerminalReader(int fd);
  /// Stops the thread and waits for it.
  ~TerminalReader();
  TerminalReader(const TerminalReader&) = delete;
  TerminalReader& operator=(const TerminalReader&) = delete;

  /// True when a whole key is waiting now; the key stays waiting.
  bool KeyWaiting();
  /// Takes the next byte of a waiting key. Only when KeyWaiting.
  uint8_t Take();
  /// When bytes that wait for an escape sequence decide by themselves (see KeyDecoder).
  std::optional<KeyDecoder::Instant> DecidesAt();
  /// True once the terminal has ended (a hang-up, an error): no byte comes any more.
  bool ended();
  /// Readable after new bytes came or the terminal ended; Drain makes it quiet again.
  int ready_fd() const { return ready_fd_; }
  void Drain();

  /// The steady clock the bytes are timed on.
  static KeyDecoder::Instant Now();

 private:
  void Run();
  /// One read of the terminal; false at its end.
  bool ReadOnce();
  void Signal();

  int fd_;
  int ready_fd_;
  int stop_fd_;
  std::mutex mutex_;
  KeyDecoder decoder_;
  bool ended_ = false;
  /// Feeds what ReadOnce held back, at its arrival. With the mutex held.
  void FeedHeld();

  // Used by the thread alone: the start of an escape sequence held back from a full read (more
  // bytes were waiting, so the read may have cut it), with the time it arrived.
  std::vector<uint8_t> held_;
  KeyDecoder::Instant held_at_{};
  std::thread thread_;
};

}  // namespace corvane
