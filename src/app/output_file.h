#pragma once

#include <fstream>
#include <string>

namespace corvane {

/// A file that appears whole or not at all: the text goes to a new temporary file in the same
/// folder, which Commit renames to the final name. A file that is never committed is removed,
/// and an existing file of the final name stays as it was until the rename.
class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  /// Creates the temporary file for `path`. False, with error() set, when it cannot be made.
  bool Open(const std::string& path);
  std::ostream& stream() { return out_; }
  /// Writes everything out and renames the file into place. False, with error() set and the
  /// temporary file removed, when any write or the rename failed.
  bool Commit();
  /// "cannot write <path>: <reason>".
  const std::string& error() const { return error_; }

 private:
  bool Fail(const std::string& reason);
  void Discard();

  std::string path_;
  std::string temp_;
  std::ofstream out_;
  std::string error_;
};

}  // namespace corvane
