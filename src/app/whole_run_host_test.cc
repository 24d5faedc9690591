// The program itself on the host in real time shows the same console bytes as on the simulated PC.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "driver/program.h"
#include "platform/host/host_platform.h"
#include "platform/host/test_options.h"
#include "platform/sim/simulation.h"

namespace corvane {
namespace {

/// A temporary current directory for one test; the previous one comes back at the end.
class TempDirectory {
 public:
  TempDirectory()
      : previous_(std::filesystem::current_path()),
        path_(std::filesystem::temp_directory_path() /
              ("corvane-run-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(path_);
    std::filesystem::current_path(path_);
  }
  ~TempDirectory() {
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(path_);
  }
  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(path_ / name, std::ios::binary) << bytes;
  }

 private:
  std::filesystem::path previous_;
  std::filesystem::path path_;
};

/// Takes the port writes, so that no real port is touched.
class NullPort final : public PortDevice {
 public:
  void Write(uint16_t, uint8_t, MachineTime) override {}
};

std::string ReadAll(int fd) {
  std::string bytes;
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0) bytes.append(buffer, static_cast<size_t>(n));
  return bytes;
}

TEST(WholeRunTest, RealTimeConsoleEqualsTheSimulatedOne) {
  TempDirectory dir;
  dir.Write("titles.txt", "Disc\r\n; a comment\r\n2) Ab\n");
  dir.Write("Corvane.ini",
            "PortLPT=$3E0\r\nCommandDelay=0\r\nSetNameModeDelay=0\r\nChangeTitleModeDelay=0\r\n");

  int pipe_fds[2];
  ASSERT_EQ(::pipe2(pipe_fds, O_CLOEXEC), 0);
  NullPort port;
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
  std::ostringstream sim_err;
  RunObserver no_observer;
  const int sim_exit = RunCorvane(sim.dos(), sim.pc(), sim_err, no_observer);

  EXPECT_EQ(host_exit, 0);
  EXPECT_EQ(sim_exit, 0);
  EXPECT_EQ(host_err.str(), "");
  EXPECT_NE(sim.console().find("  2) Ab\n"), std::string::npos);
  EXPECT_EQ(host_console, sim.console());
}

}  // namespace
}  // namespace corvane
