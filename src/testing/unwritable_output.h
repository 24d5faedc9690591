// SPDX-License-Identifier: MIT
#pragma once

#include <fcntl.h>

#include <string>
#include <vector>

namespace corvane::test {

/// A standard output that a user can give a program and that cannot be written, with the cause
/// a message about it must name.
struct UnwritableOutput {
  std::string name;
  std::string cause;
  /// A new descriptor of it, for an FdStream that owns it (-1 is a closed one).
  int (*open)();
};

inline std::vector<UnwritableOutput> UnwritableOutputs() {
  return {
      {"a full device (> /dev/full)", "No space left on device",
       [] { return ::open("/dev/full", O_WRONLY | O_CLOEXEC); }},
      {"a closed descriptor (>&-)", "Bad file descriptor", [] { return -1; }},
  };
}

}  // namespace corvane::test
