// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/file_store.h"

namespace corvane {

/// The name that stands for standard input.
inline constexpr const char* kStandardInput = "-";

/// Opens `name` for reading only, as given: no path is built from it; kStandardInput is
/// standard input, which fails like a missing file when it is closed (or open only for writing). A
/// regular file, a FIFO or pipe, a socket and a character device are read; a missing file, one that
/// may not be read, a directory and a block device fail (nullptr). Opening never waits: a FIFO is
/// opened without waiting for a writer, and one that has none then reads as empty.
std::unique_ptr<ByteSource> OpenFileSource(const std::string& name);

/// The files of the real machine: opened with OpenFileSource, listed from the process's current
/// directory. Holds no state, so one may be shared by any number of platforms.
class DiskFiles final : public FileStore {
 public:
  std::unique_ptr<ByteSource> Open(const std::string& name) override;
  std::vector<std::string> ListDirectory() override;
  std::string OpenProblem(const std::string& name) override;
};

}  // namespace corvane
