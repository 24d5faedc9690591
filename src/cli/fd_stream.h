// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

namespace corvane {

/// An output stream on a file descriptor that knows why a write failed: the cause of the first
/// failure (its errno) is kept, so that a message can name it ("No space left on device"), as
/// the GNU tools do. Written in blocks of its own, or at once on a terminal, where a user watches
/// the text come; partial writes, EINTR and a non-blocking descriptor are waited out. Once a
/// write failed the stream is bad and writes nothing more. It seeks (tellp, seekp) where the
/// descriptor can, a regular file not opened to append; elsewhere (a pipe, a terminal) a seek
/// fails, as on any stream that cannot, and leaves the stream good.
class FdStream final : public std::ostream {
 public:
  /// Writes `fd`, which it closes when `owned`. A negative `fd` fails every write as a closed
  /// descriptor does (EBADF).
  explicit FdStream(int fd, bool owned = false);
  ~FdStream() override;
  FdStream(const FdStream&) = delete;
  FdStream& operator=(const FdStream&) = delete;

  /// Flushes and, for an owned descriptor, closes it (a close can report a late write error
  /// too). False when anything written since the start is lost; error() then tells why.
  bool Close();
  /// The errno of the first failure; 0 while none.
  int error() const { return buffer_.error(); }

 private:
  class Buffer final : public std::streambuf {
   public:
    Buffer(int fd, bool owned);
    bool Close();
    int error() const { return error_; }

   protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* bytes, std::streamsize count) override;
    int sync() override;
    pos_type seekoff(off_type offset, std::ios::seekdir way, std::ios::openmode which) override;
    pos_type seekpos(pos_type position, std::ios::openmode which) override;

   private:
    bool Drain();
    bool Put(std::string_view bytes);

    int fd_;
    bool owned_;
    bool at_once_;  ///< a terminal: nothing waits in the block
    int error_ = 0;
    std::array<char, 8192> bytes_{};
  };

  Buffer buffer_;
};

/// Why `stream` failed, after flushing it: empty while it is good, else the cause as strerror
/// says it for an FdStream, or "write error" for another stream.
std::string WriteFailure(std::ostream& stream);

}  // namespace corvane
