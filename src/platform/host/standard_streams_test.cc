// SPDX-License-Identifier: MIT
#include "platform/host/standard_streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace corvane {
namespace {

bool IsNullDevice(int fd) {
  struct stat seen {
  }, null{};
  return fstat(fd, &seen) == 0 && stat("/dev/null", &null) == 0 && S_ISCHR(seen.st_mode) &&
         seen.st_rdev == null.st_rdev;
}

/// In a child with stdin and stderr closed (`corvane t.txt 0<&- 2>&-`): afterwards both are the
/// null device, stdout is untouched, and the next file opened is none of the three. The child's
/// exit code is a bit mask of what failed.
TEST(StandardStreamsTest, ClosedStdinAndStderrGetTheNullDeviceSoNoFileBecomesThem) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    struct stat stdout_before {
    }, stdout_after{};
    fstat(1, &stdout_before);
    close(0);
    close(2);
    const bool ok = OpenMissingStandardStreams();
    const int file = open("/proc/self/stat", O_RDONLY);
    int failed = 0;
    if (!ok) failed |= 1;
    if (!IsNullDevice(0) || (fcntl(0, F_GETFL) & O_ACCMODE) != O_RDONLY) failed |= 2;
    if (!IsNullDevice(2) || (fcntl(2, F_GETFL) & O_ACCMODE) != O_WRONLY) failed |= 4;
    fstat(1, &stdout_after);
    if (stdout_after.st_ino != stdout_before.st_ino) failed |= 8;  // it was open: left alone
    if (file <= 2) failed |= 16;
    _exit(failed);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace corvane
