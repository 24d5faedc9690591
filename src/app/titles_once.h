// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/disk/disk_files.h"
#include "platform/file_store.h"

namespace corvane {

/// The disk's files for corvane's two runs of one titles file, the preview and the real one:
/// a titles file that can be read only once (standard input, a pipe, a device) is read whole
/// here, and each run reads that copy; every other file is the disk's.
class TitlesOnce final : public FileStore {
 public:
  /// `args` are the program's arguments: a single one is the titles file.
  explicit TitlesOnce(const std::vector<std::string>& args);

  std::unique_ptr<ByteSource> Open(const std::string& name) override;
  std::vector<std::string> ListDirectory() override;

 private:
  DiskFiles disk_;
  std::string name_;
  /// The titles read at the start; nullopt for a regular file, or one that could not be read.
  std::optional<std::string> bytes_;
};

}  // namespace corvane
