// SPDX-License-Identifier: MIT
#include "cli/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace corvane {

bool OpenMissingStandardStreams() {
  bool all = true;
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lower descriptors are open by now, so the null device takes exactly this one.
    const int opened = open("/dev/null", (fd == 1 ? O_RDONLY : O_WRONLY) | O_NOCTTY);
    if (opened == fd) continue;
    if (opened >= 0) close(opened);
    all = false;
  }
  return all;
}

}  // namespace corvane
