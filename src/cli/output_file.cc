// SPDX-License-Identifier: MIT
#include "cli/output_file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "cli/temp_file_cleanup.h"

namespace corvane {
namespace {

/// The folder part of `path`, with its final '/' ("" for a bare name).
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

/// The temporary file's name for `path` and `attempt`: hidden, in the same folder (and so on the
/// same file system, for the rename), and unique to this process.
std::string TempName(const std::string& path, int attempt) {
  const std::string folder = FolderOf(path);
  return folder + "." + path.substr(folder.size()) + "." + std::to_string(getpid()) + "-" +
         std::to_string(attempt) + ".tmp";
}

/// A new file for `path`; -1 with errno set when none can be made. A stale file of an earlier
/// process is never opened.
int CreateTemp(const std::string& path, std::string& name) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = TempName(path, attempt);
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

/// `path` with every symbolic link at its end followed, as far as the links lead: to the file
/// they name, or to the name that does not exist yet. False with errno set on a loop or an error.
bool FollowLinks(const std::string& path, std::string& target) {
  target = path;
  for (int depth = 0; depth < 40; ++depth) {
    struct stat st {};
    if (lstat(target.c_str(), &st) != 0) return errno == ENOENT;
    if (!S_ISLNK(st.st_mode)) return true;
    char link[PATH_MAX];
    const ssize_t size = readlink(target.c_str(), link, sizeof link - 1);
    if (size < 0) return false;
    link[size] = '\0';
    target = link[0] == '/' ? std::string(link) : FolderOf(target) + link;
  }
  errno = ELOOP;
  return false;
}

}  // namespace

OutputFile::~OutputFile() {
  Discard();
}

bool OutputFile::Open(const std::string& path) {
  path_ = path;
  if (path == "-") {
    to_standard_output_ = true;
    return true;
  }
  if (path.empty() || path.back() == '/') return Fail("not a file name");
  if (!FollowLinks(path, target_)) return Fail(std::strerror(errno));
  struct stat st {};
  if (stat(target_.c_str(), &st) != 0) return OpenTemp(target_, -1);
  if (S_ISDIR(st.st_mode)) return Fail(std::strerror(EISDIR));
  if (S_ISREG(st.st_mode)) return OpenTemp(target_, static_cast<int>(st.st_mode & 07777));
  out_.open(target_, std::ios::binary);
  if (!out_) return Fail(std::strerror(errno));
  return true;
}

bool OutputFile::OpenTemp(const std::string& target, int mode) {
  std::string temp;
  const int fd = CreateTemp(target, temp);
  if (fd < 0) return Fail(std::strerror(errno));
  temp_ = temp;
  temp_slot_ = NoteTempFile(temp_);
  const bool mode_kept = mode < 0 || fchmod(fd, static_cast<mode_t>(mode)) == 0;
  close(fd);
  if (!mode_kept) return Fail(std::strerror(errno));
  out_.open(temp_, std::ios::binary | std::ios::trunc);
  if (!out_) return Fail(std::strerror(errno));
  return true;
}

bool OutputFile::Commit() {
  if (to_standard_output_) {
    standard_output_.flush();
    return standard_output_ ? true : Fail("write failed");
  }
  if (!out_.is_open()) return Fail("not open");
  out_.close();
  if (!out_) return Fail("write failed");
  if (temp_.empty()) return true;
  if (std::rename(temp_.c_str(), target_.c_str()) != 0) return Fail(std::strerror(errno));
  // A signal between the rename and this finds no file of the temporary name to remove.
  ForgetTempFile(temp_slot_);
  temp_slot_ = -1;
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
  ForgetTempFile(temp_slot_);
  temp_slot_ = -1;
  temp_.clear();
}

}  // namespace corvane
