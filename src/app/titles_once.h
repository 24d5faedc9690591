// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/disk/disk_files.h"
#include "platform/file_store.h"

namespace corvane {

/// The disk's files for the runs of one titles file that must read the same bytes (corvane's
/// preview and its real run, corvane-sim's run), so that a run sends exactly what its preview
/// showed, whatever is done to the file meanwhile: the titles file is read here once, at most
/// kMostKept bytes of it, and each run reads that copy. A regular file (named, or standard
/// input from where it stood) beyond kMostKept is read however long it is, by each run anew
/// through the descriptor opened here, so a file put in its place is never read; Changed tells
/// whether it was written meanwhile. Every other file is the disk's. Nothing is kept that the
/// runs would not read: after the 0x1A that ends a DOS text file only the bytes that the look at
/// the file's start takes.
class TitlesOnce final : public FileStore {
 public:
  /// The most that is kept of a titles file that can be read only once: far more than any
  /// titles file holds (a disc's 256 titles of 255 characters take 64 KiB), little enough that
  /// a device without end (/dev/zero) or a pipe of a gigabyte cannot fill the memory.
  static constexpr size_t kMostKept = 1024 * 1024;

  /// `args` are the program's arguments: a single one is the titles file, read here.
  explicit TitlesOnce(const std::vector<std::string>& args);
  ~TitlesOnce() override;
  TitlesOnce(const TitlesOnce&) = delete;
  TitlesOnce& operator=(const TitlesOnce&) = delete;

  /// Whether the titles file was written, or another put in its place, since it was read here:
  /// the runs read what was read then (or, of a long regular file, would read what it holds
  /// now). False for a file that was not read here.
  bool Changed() const;
  /// The titles file's name for messages: "standard input" for "-".
  std::string Shown() const;

  /// Why the runs cannot have the titles file, when it goes on beyond kMostKept: "<name>: ..."
  /// for a line of its own after the program's name; empty otherwise.
  const std::string& problem() const { return problem_; }

  std::unique_ptr<ByteSource> Open(const std::string& name) override;
  std::vector<std::string> ListDirectory() override;
  std::string OpenProblem(const std::string& name) override { return disk_.OpenProblem(name); }

 private:
  void ReadOnce(ByteSource& source);
  /// Holds the titles file when it is a regular file, and reads it when it is not too long.
  bool HoldRegularFile();

  DiskFiles disk_;
  std::string name_;
  /// The titles read at the start; nullopt for a long regular file, or none at all.
  std::optional<std::string> bytes_;
  /// Where a read error came, as the copy's reads then meet it; -1 for none.
  long fail_after_ = -1;
  /// The regular titles file, held open from the start, and where its titles begin (standard
  /// input's offset then); -1 when it is none.
  int held_ = -1;
  long long start_ = 0;
  /// What the held file was when it was read: its device, inode, size and times.
  struct Stamp {
    unsigned long long dev = 0, ino = 0;
    long long size = 0, mtime_ns = 0, ctime_ns = 0;
    friend bool operator==(const Stamp&, const Stamp&) = default;
  };
  Stamp stamp_;
  std::string problem_;
};

}  // namespace corvane
