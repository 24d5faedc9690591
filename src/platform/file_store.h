// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/text_file.h"

namespace corvane {

/// Where a platform keeps its files: the disk on the host; memory, and the disk only when a test
/// or corvane-sim hands it one, on the simulated PC.
class FileStore {
 public:
  virtual ~FileStore() = default;
  /// Opens `name` for reading, as given. nullptr when it cannot be opened, for any reason.
  virtual std::unique_ptr<ByteSource> Open(const std::string& name) = 0;
  /// The names of the entries of the current directory, in any order.
  virtual std::vector<std::string> ListDirectory() = 0;
  /// Why `name`, which Open could not open, cannot be opened although it is there, in the
  /// system's words ("Permission denied", "Is a directory"); empty when there is no such file.
  virtual std::string OpenProblem(const std::string& /*name*/) { return {}; }
};

}  // namespace corvane
