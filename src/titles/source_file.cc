// SPDX-License-Identifier: MIT
#include "titles/source_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <unicode/utf8.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>

#include "titles/album.h"
#include "titles/source_kinds.h"

namespace corvane::titles {

namespace {

/// A descriptor read by the file's owner, closed when it goes.
class OpenFile {
 public:
  /// Opens `path` for reading without waiting for a FIFO's writer; `info` tells what it is.
  explicit OpenFile(const std::string& path)
      : fd_(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)) {
    if (fd_ < 0 || fstat(fd_, &info_) != 0) {
      throw SourceError(path + ": cannot read: " + std::strerror(errno));
    }
    if (S_ISDIR(info_.st_mode)) throw SourceError(path + ": cannot read: it is a folder");
    // Reads wait for what a pipe delivers, as they would for any pipe.
    fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
  }
  ~OpenFile() {
    if (fd_ >= 0) close(fd_);
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;

  int fd() const { return fd_; }
  const struct stat& info() const { return info_; }

 private:
  int fd_;
  struct stat info_ {};
};

}  // namespace

std::string ReadWholeFile(const std::string& path) {
  const OpenFile file(path);
  return ReadWholeFile(file.fd(), path);
}

std::string ReadWholeFile(int fd, const std::string& path) {
  std::string contents;
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw SourceError(path + ": cannot read: " + std::strerror(errno));
    if (n == 0) return contents;
    if (contents.size() + static_cast<size_t>(n) > kMostSourceBytes) {
      throw SourceError(path + ": more than 4 MiB, far more than the titles of a disc take; is " +
                        "it " + SourceWords() + " of titles?");
    }
    contents.append(buffer, static_cast<size_t>(n));
  }
}

void CheckRegularFile(const std::string& path) {
  const OpenFile file(path);
  if (!S_ISREG(file.info().st_mode)) {
    throw SourceError(path + ": cannot read: it is no regular file");
  }
}

std::string FileStem(const std::string& path) {
  return std::filesystem::path(path).stem().string();
}

std::string LowerSuffix(const std::string& path) {
  std::string suffix = std::filesystem::path(path).extension().string();
  if (!suffix.empty()) suffix.erase(0, 1);
  for (char& c : suffix) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return suffix;
}

namespace {

/// `text` with each byte of an ill-formed UTF-8 sequence made U+FFFD.
std::string ValidUtf8(const std::string& text) {
  const auto* s = reinterpret_cast<const uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  std::string valid;
  valid.reserve(text.size());
  for (int32_t i = 0; i < length;) {
    const int32_t start = i;
    UChar32 c = 0;
    U8_NEXT(s, i, length, c);
    if (c < 0) {
      valid += "\xEF\xBF\xBD";
    } else {
      valid.append(text, static_cast<size_t>(start), static_cast<size_t>(i - start));
    }
  }
  return valid;
}

}  // namespace

std::string CleanText(const std::string& text) {
  std::string clean = ValidUtf8(text);
  for (char& c : clean) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) c = ' ';
  }
  const size_t first = clean.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return clean.substr(first, clean.find_last_not_of(' ') - first + 1);
}

}  // namespace corvane::titles
