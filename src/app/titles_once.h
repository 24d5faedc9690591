// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/disk/disk_files.h"
#include "platform/file_store.h"

namespace corvane {

/// The disk's files for the runs of one titles file that must read the same lines (corvane's
/// preview and its real run, corvane-sim's run): a titles file that can be read only once (a
/// pipe, a FIFO, a device, standard input that is no regular file) is read here, at most
/// kMostKept bytes of it, and each run reads that copy; standard input that is a regular file
/// is read from where it stood, by each run anew; every other file is the disk's. Nothing is
/// kept that the runs would not read: after the 0x1A that ends a DOS text file only the bytes
/// that the look at the file's start takes, and never more than kMostKept.
class TitlesOnce final : public FileStore {
 public:
  /// The most that is kept of a titles file that can be read only once: far more than any
  /// titles file holds (a disc's 256 titles of 255 characters take 64 KiB), little enough that
  /// a device without end (/dev/zero) or a pipe of a gigabyte cannot fill the memory.
  static constexpr size_t kMostKept = 1024 * 1024;

  /// `args` are the program's arguments: a single one is the titles file, read here.
  explicit TitlesOnce(const std::vector<std::string>& args);

  /// Why the runs cannot have the titles file, when it goes on beyond kMostKept: "<name>: ..."
  /// for a line of its own after the program's name; empty otherwise.
  const std::string& problem() const { return problem_; }

  std::unique_ptr<ByteSource> Open(const std::string& name) override;
  std::vector<std::string> ListDirectory() override;
  std::string OpenProblem(const std::string& name) override { return disk_.OpenProblem(name); }

 private:
  void ReadOnce(ByteSource& source);

  DiskFiles disk_;
  std::string name_;
  /// The titles read at the start; nullopt for a file that can be read again, or none at all.
  std::optional<std::string> bytes_;
  /// Where a read error came, as the copy's reads then meet it; -1 for none.
  long fail_after_ = -1;
  /// Where standard input, a regular file, stood at the start; -1 when it is none.
  long long input_start_ = -1;
  std::string problem_;
};

}  // namespace corvane
