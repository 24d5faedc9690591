// SPDX-License-Identifier: MIT
#include "platform/disk/disk_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace corvane {
namespace {

class FileSource final : public ByteSource {
 public:
  explicit FileSource(int fd) : fd_(fd) {}
  ~FileSource() override { ::close(fd_); }
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;

  long Read(uint8_t* buffer, size_t size) override {
    const ssize_t n = ::read(fd_, buffer, size);
    if (n >= 0) return static_cast<long>(n);
    return errno == EINTR ? kInterrupted : -1;
  }

 private:
  int fd_;
};

bool IsReadable(mode_t mode) {
  return S_ISREG(mode) || S_ISFIFO(mode) || S_ISSOCK(mode) || S_ISCHR(mode);
}

/// A descriptor of its own for standard input, so that closing the titles file leaves fd 0; -1
/// when standard input is closed, or open only for writing (as a closed one is made at start),
/// and so is no file to read.
int DuplicateStandardInput() {
  const int flags = ::fcntl(STDIN_FILENO, F_GETFL);
  if (flags < 0) return -1;
  if ((flags & O_ACCMODE) == O_WRONLY) {
    errno = EBADF;
    return -1;
  }
  return ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
}

}  // namespace

std::unique_ptr<ByteSource> OpenFileSource(const std::string& name) {
  // O_NONBLOCK: opening a FIFO would otherwise wait, beyond the reach of Ctrl-C, for a writer
  // that may never come. The reads then wait as usual, and a Ctrl-C interrupts them.
  const int fd = name == kStandardInput
                     ? DuplicateStandardInput()
                     : ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return nullptr;
  struct stat st {};
  // A directory is no text file, as on DOS.
  if (::fstat(fd, &st) != 0 || !IsReadable(st.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  if (name != kStandardInput) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  }
  return std::make_unique<FileSource>(fd);
}

std::unique_ptr<ByteSource> DiskFiles::Open(const std::string& name) {
  return OpenFileSource(name);
}

std::string DiskFiles::OpenProblem(const std::string& name) {
  if (name == kStandardInput) return {};
  struct stat st {};
  if (::stat(name.c_str(), &st) != 0) return errno == ENOENT ? "" : std::strerror(errno);
  if (S_ISDIR(st.st_mode)) return std::strerror(EISDIR);
  if (!IsReadable(st.st_mode)) return "not a file that can be read";
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return std::strerror(errno);
  ::close(fd);
  return {};
}

std::vector<std::string> DiskFiles::ListDirectory() {
  std::vector<std::string> names;
  std::error_code error;
  for (std::filesystem::directory_iterator it(".", error), end; !error && it != end;
       it.increment(error)) {
    names.push_back(it->path().filename().string());
  }
  return names;
}

}  // namespace corvane
