// SPDX-License-Identifier: MIT
#include "transmit/host/lirc_transmitter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "platform/program_exit.h"
#include "testing/temp_folder.h"

namespace corvane {
namespace {

/// The error that opening `device` gives.
RunTimeError OpenError(const std::string& device) {
  // Open is handed this stream for its notices, but a refusal must arrive as the exception alone,
  // so the stream has to be empty when the error is caught.
  std::ostringstream notices;
  try {
    LircTransmitter::Open(device, 40000, notices);
  } catch (const RunTimeError& e) {
    EXPECT_EQ(notices.str(), "");
    return e;
  }
  // ADD_FAILURE records the failure but does not leave the function, so an empty error goes back
  // and the caller's comparisons still run.
  ADD_FAILURE() << device << " opened";
  return {};
}

TEST(LircTransmitterTest, AMissingOrForeignDeviceIsRefusedWithItsCause) {
  // `--transmitter fifo` waited in open for ever, and after SIGTERM said "interrupted system
  // call" with exit code 8: what is not a character device is refused at once.
  const test::TempFolder folder;
  ASSERT_EQ(mkfifo(folder.Path("fifo").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo(folder.Path("read-fifo").c_str(), 0600), 0);
  // O_NONBLOCK lets this read end open at once though nobody writes. With a reader present, an
  // open for writing would succeed, so the refusal of "read-fifo" has to come from the kind of
  // file and not from a failing open.
  const int reader = open(folder.Path("read-fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  folder.Write("file", "");
  struct Case {
    std::string device;
    std::string message;
  } const cases[] = {
      {"/nonexistent/lirc0",
       "cannot open the infrared transmitter /nonexistent/lirc0: no such file or directory (is "
       "the transmitter plugged in and its driver loaded?)"},
      {"/dev/null",
       "cannot use the infrared transmitter /dev/null: it is no LIRC device (inappropriate ioctl "
       "for device)"},
      {folder.Path("fifo"), "cannot use the infrared transmitter " + folder.Path("fifo") +
                                ": it is no LIRC device but "
                                "a FIFO"},
      {folder.Path("read-fifo"), "cannot use the infrared transmitter " + folder.Path("read-fifo") +
                                     ": it is no LIRC "
                                     "device but a FIFO"},
      {folder.Path("file"), "cannot use the infrared transmitter " + folder.Path("file") +
                                ": it is no LIRC device but "
                                "a regular file"},
  };
  // /dev/null is a character device, so it gets past the check of the file's kind and is refused
  // only when the ioctl fails, hence its different wording.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    const RunTimeError error = OpenError(c.device);
    EXPECT_EQ(error.fault, Fault::kNoTransmitter);
    EXPECT_EQ(error.message, c.message);
  }
  close(reader);
}

TEST(LircTransmitterTest, ARefusedOrPartlySentListIsAnError) {
  const std::vector<uint32_t> short_list = {2400, 600, 1200};
  // Every write to /dev/full fails with ENOSPC, which stands in for a driver that takes nothing of
  // the list. The name /dev/lirc0 serves only for the message.
  const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  try {
    LircTransmitter::WriteList(full, "/dev/lirc0", short_list);
    ADD_FAILURE() << "written";
  } catch (const RunTimeError& e) {
    EXPECT_EQ(e.fault, Fault::kTransmitterFailed);
    EXPECT_EQ(e.message,
              "the infrared transmitter /dev/lirc0 refused a code of 3 durations: no space left "
              "on device");
  }
  close(full);

  // A pipe of one page takes the first 1024 durations of a longer list and no more.
  int pipe_fds[2];
  // Without O_NONBLOCK the write would wait for a reader to drain the full pipe instead of coming
  // back short.
  ASSERT_EQ(pipe2(pipe_fds, O_NONBLOCK | O_CLOEXEC), 0);
  // At 4 bytes a duration, 4096 bytes hold 1024 of them, while the 2001 durations below need 8004
  // bytes. The call returns the size really set, so a system that rounds it up stops here.
  ASSERT_EQ(fcntl(pipe_fds[1], F_SETPIPE_SZ, 4096), 4096);
  const std::vector<uint32_t> long_list(2001, 600);
  try {
    LircTransmitter::WriteList(pipe_fds[1], "/dev/lirc1", long_list);
    ADD_FAILURE() << "written";
  } catch (const RunTimeError& e) {
    EXPECT_EQ(e.fault, Fault::kTransmitterFailed);
    EXPECT_EQ(e.message,
              "the infrared transmitter /dev/lirc1 sent only 1024 of the 2001 durations of a code");
  }
  // The read end stays open until the write is over, since writing to a pipe without a reader
  // raises SIGPIPE.
  close(pipe_fds[0]);
  close(pipe_fds[1]);
}

}  // namespace
}  // namespace corvane
