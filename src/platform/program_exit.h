// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace corvane {

/// Thrown by Dos::Stop: the program ends with this exit code. It unwinds to main, so every owner
/// on the way (terminal, timer, interrupt vector, port) puts back what it took.
struct ProgramStop {
  int exit_code;
};

/// Exit code of a command line the program cannot act on.
inline constexpr int kUsageExitCode = 2;

/// Exit code of a run that stopped before its first code because it has nothing to send with: no
/// parallel port at the address of the settings, or one that cannot be had.
inline constexpr int kNoTransmitterExitCode = 8;

/// Thrown when an option asks for what the titles file does not have (a track it has no title
/// for), or names no transmitter. Nothing has been sent; the caller writes "corvane: <message>" on
/// stderr and exits with kUsageExitCode.
struct UsageError {
  std::string message;
};

/// The platform's own failures, reported on stderr by main with the exit code below.
enum class Fault {
  kReadError = 3,          ///< a text file that is open could not be read
  kOutOfMemory = 4,        ///< dynamic memory exhausted
  kRangeError = 5,         ///< a value outside the range of the variable that receives it
  kTimerStopped = 6,       ///< the timer stopped ticking while a code played
  kNoTransliterator = 7,   ///< ICU could not build the UTF-8 transliterator or a code page
  kNoTransmitter = 8,      ///< the infrared transmitter is missing or unusable; nothing was sent
  kTransmitterFailed = 9,  ///< the infrared transmitter refused a code
  kConsoleFailed = 10,     ///< the console could not be written (a full disk, an I/O error)
};

/// Thrown for a run-time error. main writes "corvane: run-time error: <message>" on stderr and
/// exits with static_cast<int>(fault).
struct RunTimeError {
  Fault fault;
  std::string message;
  /// The code a transmitter was sending when it failed may or may not have gone out (a device
  /// that took it and did not answer); false when it is known not to have.
  bool code_in_doubt = false;

  int exit_code() const { return static_cast<int>(fault); }
};

}  // namespace corvane
