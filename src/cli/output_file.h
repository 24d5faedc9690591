// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <ostream>
#include <string>

#include "cli/fd_stream.h"

namespace corvane {

/// An output file named on the command line, written the way users expect whatever is at the path:
/// - "-" is standard output, and so is a path that names this process's descriptor 1
///   (/dev/stdout, /dev/fd/1, /proc/self/fd/1, or a link to one of them);
/// - a path that names another open descriptor of this process (/dev/stderr, /dev/fd/N,
///   /proc/self/fd/N) is written through that descriptor, as the shell's ">&N" would: a file that
///   standard error appends to is appended to, never replaced;
/// - a path that names another process's descriptor (/proc/<pid>/fd/N, or a link to one) is
///   opened as that path, never by the text of its link, and appended to: a file the process
///   appends to keeps its lines, a deleted one is written where the process writes;
/// - a path that exists and is not a regular file (a FIFO, a device, a terminal) is opened and
///   written directly;
/// - a symbolic link is followed, and the file it names is the one written;
/// - a regular file, or a name that does not exist yet, appears whole or not at all: the text goes
///   to a hidden temporary file in the same folder, which Commit renames to the final name; a
///   replaced file keeps its permission bits, and a file that is never committed is removed (by
///   the signal handlers of temp_file_cleanup.h too).
/// A folder that does not exist, or a folder at the path itself, is an error of Open, so it is
/// found before anything runs. Every failure names its cause as the system gives it ("No space
/// left on device").
/// Whether the output `path` is standard output: "-", or a path that names descriptor 1.
bool NamesStandardOutput(const std::string& path);

/// Whether the outputs `a` and `b` name one file, by any paths (links, descriptors, "-"): one
/// of them would be lost. Two paths that lead to one device (/dev/null, a terminal) do not: its
/// writes are not files that replace each other.
bool NameOneFile(const std::string& a, const std::string& b);

class OutputFile {
 public:
  /// `standard_output` is the stream that "-" writes to.
  explicit OutputFile(std::ostream& standard_output) : standard_output_(standard_output) {}
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  /// Prepares writing to `path`. False, with error() set, when that cannot be done.
  bool Open(const std::string& path);
  std::ostream& stream() { return to_standard_output_ ? standard_output_ : *out_; }
  /// True for "-" and the paths that name descriptor 1: whatever else the program writes to
  /// standard output must then go elsewhere.
  bool is_standard_output() const { return to_standard_output_; }
  /// Writes everything out and, for a temporary file, renames it into place. False, with error()
  /// set and any temporary file removed, when a write or the rename failed.
  bool Commit();
  /// "cannot write <path>: <reason>", with the path as it was given ("standard output" for
  /// "-").
  const std::string& error() const { return error_; }

 private:
  bool Fail(const std::string& reason);
  /// Opens the temporary file beside `target`; a replaced file's permission bits are `mode`, or
  /// the umask's for a new file when `mode` is negative.
  bool OpenTemp(const std::string& target, int mode);
  /// Writes through a duplicate of this process's descriptor `fd`.
  bool OpenDescriptor(int fd);
  /// Writes to `path` opened as it is, with open(2)'s `flags` besides writing.
  bool OpenDirect(const std::string& path, int flags);
  void Discard();

  std::ostream& standard_output_;
  bool to_standard_output_ = false;
  std::string path_;
  /// The file finally written: the path with its symbolic links followed.
  std::string target_;
  /// Empty when the target is written directly.
  std::string temp_;
  int temp_slot_ = -1;
  std::unique_ptr<FdStream> out_;
  std::string error_;
};

}  // namespace corvane
