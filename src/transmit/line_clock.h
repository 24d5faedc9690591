// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>

namespace corvane {

/// The clock of a transmitter that times every edge on a clock of its own and plays the
/// program's waits too (a sound card's stream, which plays them as silence). While one is in
/// use, the host's millisecond waits are the line's: the program runs ahead of the line by what
/// the stream holds, and every wait takes exactly its length there, however the machine stalls.
class LineClock {
 public:
  /// Sleeps until `deadline_ns` on CLOCK_MONOTONIC or less; false when the wait is to end early
  /// (a Ctrl-C, a termination, a Ctrl-Z came).
  using Sleep = std::function<bool(int64_t deadline_ns)>;

  virtual ~LineClock() = default;
  /// Puts `ns` of the line's time behind what it holds, sleeping through `sleep` while it is
  /// full. Returns the part not waited: 0, unless `sleep` ended the wait early.
  virtual int64_t Wait(int64_t ns, const Sleep& sleep) = 0;
  /// The process is about to stop (Ctrl-Z): the line plays out what it holds, then rests until
  /// the next wait or code.
  virtual void Rest() = 0;
};

}  // namespace corvane
