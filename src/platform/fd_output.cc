// SPDX-License-Identifier: MIT
#include "platform/fd_output.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace corvane {

bool WriteAll(int fd, std::string_view bytes) {
  if (fd < 0) return true;
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd out{fd, POLLOUT, 0};
      poll(&out, 1, -1);
    } else {
      if (n == 0) errno = EIO;  // a write that takes nothing and names no error
      return false;
    }
  }
  return true;
}

}  // namespace corvane
