// SPDX-License-Identifier: MIT
#include "cli/output_file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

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

/// The descriptor of this process that `path` names as it is written: /dev/stdin, /dev/stdout,
/// /dev/stderr, /dev/fd/N, or N under /proc/self/fd, /proc/thread-self/fd or /proc/<pid>/fd of
/// this process; -1 for any other path. Opening such a name again would make a new open file of
/// what the descriptor reaches (and truncate a file that it appends to, or fail on a pipe).
int NamedDescriptor(const std::string& path) {
  if (path == "/dev/stdin") return STDIN_FILENO;
  if (path == "/dev/stdout") return STDOUT_FILENO;
  if (path == "/dev/stderr") return STDERR_FILENO;
  const std::string own = "/proc/" + std::to_string(getpid()) + "/fd/";
  for (const std::string& folder : {std::string("/dev/fd/"), std::string("/proc/self/fd/"),
                                    std::string("/proc/thread-self/fd/"), own}) {
    if (path.size() <= folder.size() || path.compare(0, folder.size(), folder) != 0) continue;
    const std::string number = path.substr(folder.size());
    if (number.size() > 9 || number.find_first_not_of("0123456789") != std::string::npos) return -1;
    return std::stoi(number);
  }
  return -1;
}

/// Whether `path` names a descriptor of another process: /proc/<pid>/fd/N or
/// /proc/<pid>/task/<tid>/fd/N. Its link's text only describes what the descriptor reaches (a
/// file that may have been deleted or replaced since, "pipe:[...]"); opening the path itself
/// reaches the descriptor's file.
bool IsOtherProcessDescriptor(const std::string& path) {
  std::string_view rest = path;
  const auto take = [&rest](std::string_view part) {
    if (rest.substr(0, part.size()) != part) return false;
    rest.remove_prefix(part.size());
    return true;
  };
  const auto number = [&rest] {
    const size_t digits = std::min(rest.find_first_not_of("0123456789"), rest.size());
    rest.remove_prefix(digits);
    return digits > 0;
  };
  if (!take("/proc/") || !number()) return false;
  if (take("/task/") && !number()) return false;
  return take("/fd/") && number() && rest.empty();
}

/// `path` with every symbolic link at its end followed, as far as the links lead: to the file
/// they name, or to the name that does not exist yet. A link on the way that names a descriptor
/// of this process (NamedDescriptor) ends the walk there, with the descriptor in `fd`; -1
/// otherwise. One that names another process's descriptor ends it too, with `target` that
/// path. False with errno set on a loop or an error.
bool FollowLinks(const std::string& path, std::string& target, int& fd) {
  target = path;
  for (int depth = 0; depth < 40; ++depth) {
    fd = NamedDescriptor(target);
    if (fd >= 0 || IsOtherProcessDescriptor(target)) return true;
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

/// Why no temporary file can be made for `target`: the system's reason, and where the folder
/// exists (procfs, a folder without write access) that it is the folder that takes no new file.
std::string CannotMakeTemp(const std::string& target, int error) {
  const std::string folder = FolderOf(target);
  struct stat st {};
  if (stat(folder.empty() ? "." : folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    return std::strerror(error);
  }
  return "cannot make its temporary file in " + (folder.empty() ? std::string(".") : folder) +
         ": " + std::strerror(error);
}

/// What an output path leads to: a file by its device and inode, or a name not made yet.
struct Identity {
  bool exists = false;
  bool device = false;  ///< a character device, whose writes replace nothing
  dev_t dev = 0;
  ino_t ino = 0;
  std::string name;  ///< of a file that does not exist yet: the path it will have
};

Identity IdentityOf(const std::string& path) {
  Identity identity;
  struct stat st {};
  std::string target;
  int fd = path == "-" ? STDOUT_FILENO : -1;
  if (fd < 0 && !FollowLinks(path, target, fd)) return identity;
  if (fd >= 0 ? fstat(fd, &st) == 0 : stat(path.c_str(), &st) == 0) {
    identity.exists = true;
    identity.device = S_ISCHR(st.st_mode);
    identity.dev = st.st_dev;
    identity.ino = st.st_ino;
    return identity;
  }
  // From the root: a relative name has no folder that exists in it to be made canonical.
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(target, error);
  if (!error) identity.name = std::filesystem::weakly_canonical(absolute, error).string();
  if (error) identity.name.clear();
  return identity;
}

}  // namespace

bool NamesStandardOutput(const std::string& path) {
  std::string target;
  int fd = -1;
  return path == "-" || (FollowLinks(path, target, fd) && fd == STDOUT_FILENO);
}

bool NameOneFile(const std::string& a, const std::string& b) {
  const Identity x = IdentityOf(a), y = IdentityOf(b);
  if (x.exists != y.exists) return false;
  if (!x.exists) return !x.name.empty() && x.name == y.name;
  return !x.device && x.dev == y.dev && x.ino == y.ino;
}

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
  int fd = -1;
  if (!FollowLinks(path, target_, fd)) return Fail(std::strerror(errno));
  if (fd >= 0) return OpenDescriptor(fd);
  if (IsOtherProcessDescriptor(target_)) return OpenDirect(target_, O_APPEND);
  struct stat st {};
  // The kernel's own walk of the links: it also reaches what a link under /proc leads to.
  if (stat(path.c_str(), &st) != 0) {
    return errno == ENOENT ? OpenTemp(target_, -1) : Fail(std::strerror(errno));
  }
  if (S_ISDIR(st.st_mode)) return Fail(std::strerror(EISDIR));
  if (S_ISREG(st.st_mode)) return OpenTemp(target_, static_cast<int>(st.st_mode & 07777));
  return OpenDirect(path, 0);
}

bool OutputFile::OpenDirect(const std::string& path, int flags) {
  const int direct = open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | flags);
  if (direct < 0) return Fail(std::strerror(errno));
  out_ = std::make_unique<FdStream>(direct, true);
  return true;
}

bool OutputFile::OpenDescriptor(int fd) {
  if (fd == STDOUT_FILENO) {
    to_standard_output_ = true;
    return true;
  }
  const int copy = fcntl(fd, F_DUPFD_CLOEXEC, 3);
  if (copy < 0) return Fail(std::strerror(errno));
  out_ = std::make_unique<FdStream>(copy, true);
  return true;
}

bool OutputFile::OpenTemp(const std::string& target, int mode) {
  std::string temp;
  const int fd = CreateTemp(target, temp);
  if (fd < 0) return Fail(CannotMakeTemp(target, errno));
  temp_ = temp;
  temp_slot_ = NoteTempFile(temp_);
  out_ = std::make_unique<FdStream>(fd, true);
  if (mode >= 0 && fchmod(fd, static_cast<mode_t>(mode)) != 0) return Fail(std::strerror(errno));
  return true;
}

bool OutputFile::Commit() {
  if (to_standard_output_) {
    const std::string failure = WriteFailure(standard_output_);
    return failure.empty() || Fail(failure);
  }
  if (!out_) return Fail("not open");
  const bool written = out_->Close();
  const int error = out_->error();
  out_.reset();
  if (!written) return Fail(std::strerror(error));
  if (temp_.empty()) return true;
  if (std::rename(temp_.c_str(), target_.c_str()) != 0) return Fail(std::strerror(errno));
  // A signal between the rename and this finds no file of the temporary name to remove.
  ForgetTempFile(temp_slot_);
  temp_slot_ = -1;
  temp_.clear();
  return true;
}

bool OutputFile::Fail(const std::string& reason) {
  error_ =
      "cannot write " + (path_ == "-" ? std::string("standard output") : path_) + ": " + reason;
  Discard();
  return false;
}

void OutputFile::Discard() {
  out_.reset();
  if (!temp_.empty()) std::remove(temp_.c_str());
  ForgetTempFile(temp_slot_);
  temp_slot_ = -1;
  temp_.clear();
}

}  // namespace corvane
