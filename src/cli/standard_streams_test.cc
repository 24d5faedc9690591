// SPDX-License-Identifier: MIT
#include "cli/standard_streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "platform/disk/disk_files.h"

namespace corvane {
namespace {

bool IsNullDevice(int fd) {
  struct stat seen {
  }, null{};
  return fstat(fd, &seen) == 0 && stat("/dev/null", &null) == 0 && S_ISCHR(seen.st_mode) &&
         seen.st_rdev == null.st_rdev;
}

/// In a child with the descriptor `closed` closed (`corvane t.txt 0<&-`, `>&-`, `2>&-`): it is
/// the null device afterwards, the others are untouched, the next file opened is none of the
/// three, and a closed stdin or stdout still fails as a closed descriptor does. The child's exit
/// code is a bit mask of what failed.
int ChildWithClosed(int closed) {
  struct stat before[3] = {}, after[3] = {};
  for (int fd = 0; fd <= 2; ++fd) fstat(fd, &before[fd]);
  close(closed);
  const bool ok = OpenMissingStandardStreams();
  const int file = open("/proc/self/stat", O_RDONLY);
  int failed = 0;
  if (!ok) failed |= 1;
  if (!IsNullDevice(closed)) failed |= 2;
  for (int fd = 0; fd <= 2; ++fd) {
    fstat(fd, &after[fd]);
    if (fd != closed && after[fd].st_ino != before[fd].st_ino) failed |= 4;  // left alone
  }
  if (file <= 2) failed |= 8;
  char byte = 'x';
  if (closed == 0 && (read(0, &byte, 1) != -1 || errno != EBADF)) failed |= 16;
  if (closed == 0 && OpenFileSource(kStandardInput) != nullptr) failed |= 32;  // no titles file
  if (closed == 1 && (write(1, &byte, 1) != -1 || errno != EBADF)) failed |= 64;
  if (closed == 2 && write(2, "", 0) != 0) failed |= 128;  // messages vanish without a fault
  return failed;
}

TEST(StandardStreamsTest, ClosedStandardStreamGetsTheNullDeviceSoNoFileBecomesIt) {
  for (int closed = 0; closed <= 2; ++closed) {
    SCOPED_TRACE(closed);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) _exit(ChildWithClosed(closed));
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
}

}  // namespace
}  // namespace corvane
