// SPDX-License-Identifier: MIT
#include "cli/fd_stream.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sstream>
#include <string>

namespace corvane {
namespace {

std::string ReadAll(int fd) {
  std::string bytes;
  char buffer[4096];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) bytes.append(buffer, n);
  return bytes;
}

TEST(FdStreamTest, WritesEverythingThroughTheDescriptor) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  const std::string text(20000, 'x');  // more than one block
  {
    FdStream stream(ends[1], true);
    stream << text << "end";
    EXPECT_TRUE(stream.Close());
    EXPECT_EQ(stream.error(), 0);
  }
  EXPECT_EQ(ReadAll(ends[0]), text + "end");
  close(ends[0]);
}

// A user watches a terminal: what is written shows without a flush, a character at a time too.
TEST(FdStreamTest, OnATerminalEveryWriteGoesOutAtOnce) {
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  FdStream stream(slave, true);
  stream << "MD) " << 'D';
  std::string shown;
  pollfd in{master, POLLIN, 0};
  while (shown.size() < 5 && poll(&in, 1, 5000) == 1) {
    char buffer[16];
    const ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) break;
    shown.append(buffer, static_cast<size_t>(n));
  }
  EXPECT_EQ(shown, "MD) D");
  EXPECT_TRUE(stream.Close());
  close(master);
}

// The cause is what a message names: a full disk, a closed descriptor, a reader gone away.
TEST(FdStreamTest, SeeksWhereTheDescriptorCanAndFailsHarmlesslyElsewhere) {
  char name[] = "/tmp/fd_stream_seek_XXXXXX";
  const int file = mkstemp(name);
  ASSERT_GE(file, 0);
  unlink(name);
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  const int appended = open("/dev/null", O_WRONLY | O_APPEND);  // as `>>` opens a file
  {
    FdStream stream(file);
    stream << "RIFF????WAVE";
    EXPECT_EQ(stream.tellp(), std::streampos(12));
    stream.seekp(4);
    stream << "size";
    stream.seekp(0, std::ios::end);
    stream << "!";
    EXPECT_TRUE(stream.Close());
  }
  char bytes[16] = {};
  EXPECT_EQ(pread(file, bytes, sizeof bytes, 0), 13);
  EXPECT_STREQ(bytes, "RIFFsizeWAVE!");
  for (const int fd : {ends[1], appended}) {
    FdStream stream(fd);
    stream << "x";
    EXPECT_EQ(stream.tellp(), std::streampos(-1));
    stream.clear();
    stream << "y";
    EXPECT_TRUE(stream.Close());
  }
  EXPECT_EQ(read(ends[0], bytes, sizeof bytes), 2);
  for (const int fd : {file, ends[0], ends[1], appended}) close(fd);
}

TEST(FdStreamTest, FailedWriteKeepsItsCause) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  close(ends[0]);
  struct Case {
    const char* name;
    int fd;
    bool owned;
    int error;
  };
  const Case cases[] = {
      {"a full device", open("/dev/full", O_WRONLY | O_CLOEXEC), true, ENOSPC},
      {"a closed descriptor", -1, false, EBADF},
      {"a descriptor open only for reading", open("/dev/null", O_RDONLY | O_CLOEXEC), true, EBADF},
      {"a pipe without a reader", ends[1], true, EPIPE},
  };
  const sighandler_t before = signal(SIGPIPE, SIG_IGN);
  for (const Case& one : cases) {
    SCOPED_TRACE(one.name);
    FdStream stream(one.fd, one.owned);
    stream << "titles" << std::flush;
    EXPECT_FALSE(stream);
    EXPECT_FALSE(stream.Close());
    EXPECT_EQ(stream.error(), one.error);
    EXPECT_EQ(WriteFailure(stream), std::strerror(one.error));
  }
  signal(SIGPIPE, before);
  std::ostringstream other;
  other.setstate(std::ios::badbit);
  EXPECT_EQ(WriteFailure(other), "write error");
  std::ostringstream good;
  EXPECT_EQ(WriteFailure(good), "");
}

}  // namespace
}  // namespace corvane
