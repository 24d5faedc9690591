// SPDX-License-Identifier: MIT
#include "app/titles_once.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string_view>

#include "platform/text_file.h"

namespace corvane {
namespace {

/// The DOS end of a text file: no line after it is read.
constexpr char kEndOfFile = 0x1A;
/// What the look at a file's start reads, beyond the end of its lines: a byte-order mark and
/// the bytes that decide whether the file is UTF-8.
constexpr size_t kStartLooked = 3 + TextFile::kMaxHead;

/// A regular file read from `start` on without moving its offset, so that every run reads the
/// same bytes.
class InputFromStart final : public ByteSource {
 public:
  InputFromStart(int fd, long long start) : fd_(fd), at_(start) {}
  ~InputFromStart() override { ::close(fd_); }
  InputFromStart(const InputFromStart&) = delete;
  InputFromStart& operator=(const InputFromStart&) = delete;

  long Read(uint8_t* buffer, size_t size) override {
    const ssize_t n = ::pread(fd_, buffer, size, static_cast<off_t>(at_));
    if (n < 0) return errno == EINTR ? kInterrupted : -1;
    at_ += n;
    return static_cast<long>(n);
  }

 private:
  int fd_;
  long long at_;
};

long long Nanoseconds(const struct timespec& time) {
  return static_cast<long long>(time.tv_sec) * 1000000000LL + time.tv_nsec;
}

}  // namespace

TitlesOnce::TitlesOnce(const std::vector<std::string>& args) {
  if (args.size() != 1) return;
  name_ = args[0];
  if (HoldRegularFile()) return;
  const std::unique_ptr<ByteSource> source = OpenFileSource(name_);
  if (source) ReadOnce(*source);
}

TitlesOnce::~TitlesOnce() {
  if (held_ >= 0) ::close(held_);
}

bool TitlesOnce::HoldRegularFile() {
  const bool input = name_ == kStandardInput;
  int fd = input ? ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0)
                 : ::open(name_.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  struct stat st {};
  if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
                  (::fcntl(fd, F_GETFL) & O_ACCMODE) == O_WRONLY)) {
    ::close(fd);
    fd = -1;
  }
  if (fd < 0) return false;  // read as it comes, or the disk tells why it cannot be
  held_ = fd;
  start_ = input ? std::max<long long>(::lseek(fd, 0, SEEK_CUR), 0) : 0;
  stamp_ = {static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino),
            static_cast<long long>(st.st_size), Nanoseconds(st.st_mtim), Nanoseconds(st.st_ctim)};
  if (st.st_size - start_ <= static_cast<long long>(kMostKept)) {
    InputFromStart source(::fcntl(held_, F_DUPFD_CLOEXEC, 0), start_);
    ReadOnce(source);
  }
  return true;
}

bool TitlesOnce::Changed() const {
  if (held_ < 0) return false;
  struct stat st {};
  // The name is looked at again too: a file saved as a new one and renamed into place.
  const bool looked =
      name_ == kStandardInput ? ::fstat(held_, &st) == 0 : ::stat(name_.c_str(), &st) == 0;
  if (!looked) return true;
  const Stamp now{static_cast<unsigned long long>(st.st_dev),
                  static_cast<unsigned long long>(st.st_ino), static_cast<long long>(st.st_size),
                  Nanoseconds(st.st_mtim), Nanoseconds(st.st_ctim)};
  struct stat held {};
  return !(now == stamp_) || ::fstat(held_, &held) != 0 ||
         Nanoseconds(held.st_mtim) != stamp_.mtime_ns || held.st_size != stamp_.size;
}

std::string TitlesOnce::Shown() const {
  return name_ == kStandardInput ? "standard input" : name_;
}

void TitlesOnce::ReadOnce(ByteSource& source) {
  std::string bytes;
  bool ended = false;  // a 0x1A was read: only the start's look reads on
  uint8_t buffer[65536];
  while (bytes.size() <= kMostKept && !(ended && bytes.size() >= kStartLooked)) {
    const size_t wanted = std::min(sizeof buffer, kMostKept + 1 - bytes.size());
    const long n = source.Read(buffer, wanted);
    if (n == ByteSource::kInterrupted) continue;
    if (n < 0) {
      fail_after_ = static_cast<long>(bytes.size());  // each run meets the error there
      break;
    }
    if (n == 0) break;
    const std::string_view read(reinterpret_cast<const char*>(buffer), static_cast<size_t>(n));
    ended = ended || read.find(kEndOfFile) != std::string_view::npos;
    bytes.append(read);
  }
  if (bytes.size() > kMostKept) {
    problem_ = Shown() +
               ": more than the 1 MiB of titles that corvane keeps of a pipe or a device " +
               "(a disc's titles take at most 64 KiB; a regular file is read however long)";
    return;
  }
  bytes_ = std::move(bytes);
}

std::unique_ptr<ByteSource> TitlesOnce::Open(const std::string& name) {
  if (name != name_ || name_.empty()) return disk_.Open(name);
  if (!problem_.empty()) return nullptr;
  if (bytes_) return MemorySource(*bytes_, fail_after_);
  if (held_ >= 0) {
    const int fd = ::fcntl(held_, F_DUPFD_CLOEXEC, 0);
    if (fd >= 0) return std::make_unique<InputFromStart>(fd, start_);
    return nullptr;
  }
  return disk_.Open(name);
}

std::vector<std::string> TitlesOnce::ListDirectory() {
  return disk_.ListDirectory();
}

}  // namespace corvane
