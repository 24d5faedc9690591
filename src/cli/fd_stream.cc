// SPDX-License-Identifier: MIT
#include "cli/fd_stream.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "platform/fd_output.h"

namespace corvane {

// A negative descriptor is never owned, so Close won't try to close it.
FdStream::Buffer::Buffer(int fd, bool owned)
    : fd_(fd), owned_(owned && fd >= 0), at_once_(fd >= 0 && isatty(fd) == 1) {
  // On a terminal there is no block: every byte reaches overflow or xsputn, which write it.
  if (!at_once_) setp(bytes_.data(), bytes_.data() + bytes_.size());
  // Set from the start, so Put refuses every write without trying the descriptor.
  if (fd < 0) error_ = EBADF;
}

// The first error stays: once it is set nothing more is written, and no later errno replaces it.
bool FdStream::Buffer::Put(std::string_view bytes) {
  if (error_ == 0 && !WriteAll(fd_, bytes)) error_ = errno;
  return error_ == 0;
}

// The block is emptied before its bytes are written, so bytes that fail are dropped and not tried
// again.
bool FdStream::Buffer::Drain() {
  if (at_once_) return error_ == 0;
  const std::string_view pending(pbase(), static_cast<size_t>(pptr() - pbase()));
  setp(bytes_.data(), bytes_.data() + bytes_.size());
  return Put(pending);
}

// Called with eof it only drains. Otherwise the drained block has room, so `sputc` can't come back
// here.
FdStream::Buffer::int_type FdStream::Buffer::overflow(int_type c) {
  if (!Drain()) return traits_type::eof();
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  const char byte = traits_type::to_char_type(c);
  if (at_once_) return Put({&byte, 1}) ? c : traits_type::eof();
  sputc(byte);
  return c;
}

// What doesn't fit goes straight to the descriptor after the pending bytes, which keeps the order.
// With 8000 of 8192 bytes pending, 500 more cause two writes and leave the block empty.
std::streamsize FdStream::Buffer::xsputn(const char* bytes, std::streamsize count) {
  const auto size = static_cast<size_t>(count);
  if (!at_once_ && size <= static_cast<size_t>(epptr() - pptr())) {
    std::copy(bytes, bytes + size, pptr());
    pbump(static_cast<int>(size));
    return count;
  }
  return Drain() && Put({bytes, size}) ? count : 0;
}

int FdStream::Buffer::sync() {
  return Drain() ? 0 : -1;
}

FdStream::Buffer::pos_type FdStream::Buffer::seekoff(off_type offset, std::ios::seekdir way,
                                                     std::ios::openmode which) {
  const pos_type failed(off_type(-1));
  // A file opened to append is written at its end whatever the offset says.
  const int flags = fcntl(fd_, F_GETFL);
  // Drained first, so that the descriptor's offset counts the pending bytes too.
  if (!(which & std::ios::out) || flags < 0 || (flags & O_APPEND) != 0 || !Drain()) return failed;
  const int whence = way == std::ios::beg ? SEEK_SET : way == std::ios::cur ? SEEK_CUR : SEEK_END;
  const off_t at = lseek(fd_, static_cast<off_t>(offset), whence);
  return at < 0 ? failed : pos_type(static_cast<off_type>(at));
}

FdStream::Buffer::pos_type FdStream::Buffer::seekpos(pos_type position, std::ios::openmode which) {
  return seekoff(off_type(position), std::ios::beg, which);
}

bool FdStream::Buffer::Close() {
  const bool drained = Drain();
  if (owned_) {
    owned_ = false;
    // EINTR isn't counted as a lost write, and an earlier error is kept.
    if (::close(fd_) != 0 && error_ == 0 && errno != EINTR) error_ = errno;
  }
  return drained && error_ == 0;
}

FdStream::FdStream(int fd, bool owned) : std::ostream(nullptr), buffer_(fd, owned) {
  // The base is built before `buffer_`, hence the null buffer at first; setting the real one also
  // clears the badbit that null caused.
  rdbuf(&buffer_);
}

FdStream::~FdStream() {
  // The result is lost here; a caller who needs it calls Close first, after which the descriptor
  // isn't closed again.
  buffer_.Close();
}

bool FdStream::Close() {
  flush();
  const bool closed = buffer_.Close();
  if (!closed) setstate(std::ios::badbit);
  return closed;
}

std::string WriteFailure(std::ostream& stream) {
  stream.flush();
  if (stream) return {};
  // A stream can fail without a failed write, for example by a failbit set from outside; `error()`
  // is then 0 and the general words are used.
  if (const auto* fd = dynamic_cast<const FdStream*>(&stream); fd && fd->error() != 0) {
    return std::strerror(fd->error());
  }
  return "write error";
}

}  // namespace corvane
