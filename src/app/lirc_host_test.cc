// SPDX-License-Identifier: MIT
// The program on the host with an infrared transmitter that cannot be used: the option's device
// wins over the setting's, and the run stops before the first code with the device and the cause.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <sstream>
#include <string>

#include "driver/program.h"
#include "platform/host/host_platform.h"
#include "platform/program_exit.h"
#include "testing/host_options.h"
#include "testing/temp_folder.h"

namespace corvane {
namespace {

TEST(LircHostTest, ADeviceThatIsNoTransmitterStopsTheRunBeforeTheFirstCode) {
  test::TempFolder dir(test::TempFolder::Use::kAsCurrentDirectory);
  dir.Write("titles.txt", "Disc\r\n");
  dir.Write("Corvane.ini", "Transmitter=/dev/lirc0\r\n");
  const int console = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(console, 0);
  std::ostringstream err;
  int exit_code;
  {
    HostPlatform host({"--transmitter", "/dev/null", "titles.txt"}, test::Io(-1, console));
    RunObserver no_observer;
    exit_code = RunCorvane(host.dos(), host.pc(), err, no_observer);
  }
  ::close(console);
  EXPECT_EQ(exit_code, static_cast<int>(Fault::kNoTransmitter));
  EXPECT_EQ(err.str(),
            "corvane: run-time error: cannot use the infrared transmitter /dev/null: it is no LIRC "
            "device (inappropriate ioctl for device)\n");
}

}  // namespace
}  // namespace corvane
