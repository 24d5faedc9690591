// SPDX-License-Identifier: MIT
// The program on the host with an infrared transmitter that cannot be used: the option's device
// wins over the setting's, and the run stops before the first code with the device and the cause.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <sstream>
#include <string>

#include "app/corvane_command.h"
#include "driver/program.h"
#include "platform/host/host_platform.h"
#include "platform/program_exit.h"
#include "testing/host_options.h"
#include "testing/option_transmitter.h"
#include "testing/temp_folder.h"

namespace corvane {
namespace {

TEST(LircHostTest, ADeviceThatIsNoTransmitterStopsTheRunBeforeTheFirstCode) {
  // The files below are named without a folder, so the run must find them in the current
  // directory.
  test::TempFolder dir(test::TempFolder::Use::kAsCurrentDirectory);
  dir.Write("titles.txt", "Disc\r\n");
  // Names another device than the option does, so the device in the error message shows which of
  // the two won.
  dir.Write("Corvane.ini", "Transmitter=/dev/lirc0\r\n");
  const int console = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(console, 0);
  std::ostringstream err;
  int exit_code;
  {
    // The block destroys the host before the console descriptor it was given is closed.
    HostPlatform host({"titles.txt"}, test::Io(-1, console));
    RunObserver no_observer;
    RunOptions options;
    // /dev/null can be opened but does not answer LIRC requests, so the failure is the same on a
    // machine with or without a transmitter.
    options.transmitter = test::OptionTransmitter("/dev/null");
    exit_code = RunCorvane(host.dos(), host.pc(), err, no_observer, options);
  }
  ::close(console);
  EXPECT_EQ(exit_code, static_cast<int>(Fault::kNoTransmitter));
  EXPECT_EQ(err.str(),
            "corvane: run-time error: cannot use the infrared transmitter /dev/null: it is no LIRC "
            "device (inappropriate ioctl for device)\n");
}

TEST(LircHostTest, CorvaneWithAnInfraredTransmitterLooksForNoParallelPort) {
  test::TempFolder dir(test::TempFolder::Use::kAsCurrentDirectory);
  dir.Write("titles.txt", "Disc\r\n");
  dir.Write("Corvane.ini", "CommandDelay=0\r\n");
  std::ostringstream out, err, notices;
  CorvaneSetup setup;
  setup.out = &out;
  setup.err = &err;
  setup.platform = test::Quiet();
  // Set after the assignment above, which replaces the whole platform. Notices get their own
  // stream, so that the exact comparison of err does not meet them.
  setup.platform.notices = &notices;
  // Called only if the program looks for a parallel port, which then fails the test at that
  // moment.
  setup.port_library = [] {
    ADD_FAILURE() << "a parallel port was looked for";
    return SystemPortLibrary();
  };
  const int exit_code =
      RunCorvaneCommand({"--quiet", "--transmitter", "/dev/null", "titles.txt"}, setup);
  // The failure of the transmitter reaches the caller as the command's exit code, not as an
  // exception.
  EXPECT_EQ(exit_code, kNoTransmitterExitCode);
  EXPECT_EQ(err.str(),
            "corvane: run-time error: cannot use the infrared transmitter /dev/null: it is no LIRC "
            "device (inappropriate ioctl for device)\n");
}

}  // namespace
}  // namespace corvane
