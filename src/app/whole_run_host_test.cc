// SPDX-License-Identifier: MIT
// The program itself on the host in real time shows the same console bytes as on the simulated PC.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <sstream>
#include <string>

#include "driver/program.h"
#include "platform/disk/disk_files.h"
#include "platform/host/host_platform.h"
#include "platform/sim/simulation.h"
#include "testing/host_options.h"
#include "testing/recording_port.h"
#include "testing/temp_folder.h"

namespace corvane {
namespace {

using test::Io;
using test::RecordingPort;
using test::TempFolder;

std::string ReadAll(int fd) {
  std::string bytes;
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0) bytes.append(buffer, static_cast<size_t>(n));
  return bytes;
}

TEST(WholeRunTest, RealTimeConsoleEqualsTheSimulatedOne) {
  TempFolder dir(TempFolder::Use::kAsCurrentDirectory);
  dir.Write("titles.txt", "Disc\r\n; a comment\r\n2) Ab\n");
  dir.Write("Corvane.ini",
            "PortLPT=$3E0\r\nCommandDelay=0\r\nSetNameModeDelay=0\r\nChangeTitleModeDelay=0\r\n");

  int pipe_fds[2];
  ASSERT_EQ(::pipe2(pipe_fds, O_CLOEXEC), 0);
  RecordingPort port;
  HostPlatform::Options options = Io(-1, pipe_fds[1]);
  options.port_device = &port;
  std::ostringstream host_err;
  int host_exit;
  {
    HostPlatform host({"titles.txt"}, options);
    RunObserver no_observer;
    host_exit = RunCorvane(host.dos(), host.pc(), host_err, no_observer);
  }
  ::close(pipe_fds[1]);
  const std::string host_console = ReadAll(pipe_fds[0]);
  ::close(pipe_fds[0]);

  Simulation sim({"titles.txt"});
  DiskFiles disk;
  sim.ReadFilesFrom(&disk);
  std::ostringstream sim_err;
  RunObserver no_observer;
  const int sim_exit = RunCorvane(sim.dos(), sim.pc(), sim_err, no_observer);

  EXPECT_EQ(host_exit, 0);
  EXPECT_EQ(sim_exit, 0);
  // On a busy machine a real-time run may name a damaged code, and nothing else.
  EXPECT_EQ(host_err.str().find("run-time error"), std::string::npos) << host_err.str();
  EXPECT_NE(sim.console().find("  2) Ab\n"), std::string::npos);
  EXPECT_EQ(host_console, sim.console());
}

}  // namespace
}  // namespace corvane
