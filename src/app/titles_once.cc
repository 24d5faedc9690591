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

/// Whether `name` is a file that a second open reads again from its start.
bool ReadsAgain(const std::string& name) {
  struct stat st {};
  return name != kStandardInput && ::stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

/// Where standard input stands, when it is a regular file; -1 otherwise.
long long RegularInputStart() {
  struct stat st {};
  if (::fstat(STDIN_FILENO, &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  if ((::fcntl(STDIN_FILENO, F_GETFL) & O_ACCMODE) == O_WRONLY) return -1;
  return ::lseek(STDIN_FILENO, 0, SEEK_CUR);
}

/// Standard input, a regular file, read from `start` on without moving its offset, so that
/// every run reads the same bytes.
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

}  // namespace

TitlesOnce::TitlesOnce(const std::vector<std::string>& args) {
  if (args.size() != 1 || ReadsAgain(args[0])) return;
  name_ = args[0];
  if (name_ == kStandardInput && (input_start_ = RegularInputStart()) >= 0) return;
  const std::unique_ptr<ByteSource> source = OpenFileSource(name_);
  if (source) ReadOnce(*source);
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
    problem_ = (name_ == kStandardInput ? std::string("standard input") : name_) +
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
  if (input_start_ >= 0) {
    const int fd = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
    if (fd >= 0) return std::make_unique<InputFromStart>(fd, input_start_);
    return nullptr;
  }
  return disk_.Open(name);
}

std::vector<std::string> TitlesOnce::ListDirectory() {
  return disk_.ListDirectory();
}

}  // namespace corvane
