#include "app/output_file.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace corvane {
namespace {

/// The temporary file's name for `path` and `attempt`: hidden, in the same folder (and so on the
/// same file system, for the rename), and unique to this process.
std::string TempName(const std::string& path, int attempt) {
  const size_t slash = path.rfind('/');
  const size_t name_start = slash == std::string::npos ? 0 : slash + 1;
  return path.substr(0, name_start) + "." + path.substr(name_start) + "." +
         std::to_string(getpid()) + "-" + std::to_string(attempt) + ".tmp";
}

/// A new file for `path`, with the permissions that the umask gives a new file; -1 with errno
/// set when none can be made. A stale file of an earlier process is never opened.
int CreateTemp(const std::string& path, std::string& name) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = TempName(path, attempt);
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

OutputFile::~OutputFile() {
  Discard();
}

bool OutputFile::Open(const std::string& path) {
  path_ = path;
  if (path.empty() || path.back() == '/') return Fail("not a file name");
  std::string temp;
  const int fd = CreateTemp(path, temp);
  if (fd < 0) return Fail(std::strerror(errno));
  close(fd);
  temp_ = temp;
  out_.open(temp_, std::ios::binary | std::ios::trunc);
  if (!out_) return Fail(std::strerror(errno));
  return true;
}

bool OutputFile::Commit() {
  if (temp_.empty()) return Fail("not open");
  out_.close();
  if (!out_) return Fail("write failed");
  if (std::rename(temp_.c_str(), path_.c_str()) != 0) return Fail(std::strerror(errno));
  temp_.clear();
  return true;
}

bool OutputFile::Fail(const std::string& reason) {
  error_ = "cannot write " + path_ + ": " + reason;
  Discard();
  return false;
}

void OutputFile::Discard() {
  if (out_.is_open()) out_.close();
  if (!temp_.empty()) std::remove(temp_.c_str());
  temp_.clear();
}

}  // namespace corvane
