// SPDX-License-Identifier: MIT
// corvane --calibrate run as a user runs it: the real program on a pseudo-terminal that is its
// controlling terminal, keyboard and console, its codes going nowhere.

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>

#include "app/corvane_command.h"
#include "platform/dos.h"
#include "testing/host_options.h"
#include "testing/temp_folder.h"

namespace corvane {
namespace {

using namespace std::chrono_literals;

/// corvane --no-transmitter --calibrate -o profile.deck in `folder`, on a pseudo-terminal.
class Calibration {
 public:
  explicit Calibration(const std::filesystem::path& folder) {
    // Both ends stay open here for the object's whole life: the master to type and read, the slave
    // so that the terminal and its settings outlast the program.
    EXPECT_EQ(openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
    tcgetattr(slave_, &at_start_);
    pid_ = fork();
    if (pid_ == 0) {
      close(master_);
      // A new session has no controlling terminal yet, which TIOCSCTTY needs before it can make
      // the slave one.
      setsid();
      // Each failed step of the child has its own exit code (99, 100, 101), and _exit keeps the
      // copied test process from running its exit handlers or flushing its buffers twice.
      if (ioctl(slave_, TIOCSCTTY, 0) != 0) _exit(99);
      for (int fd = 0; fd <= 2; ++fd) dup2(slave_, fd);
      if (slave_ > 2) close(slave_);
      if (chdir(folder.c_str()) != 0) _exit(100);
      setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
      execl(CORVANE_PROGRAM, "corvane", "--no-transmitter", "--calibrate", "-o", "profile.deck",
            static_cast<char*>(nullptr));
      _exit(101);
    }
    EXPECT_GT(pid_, 0);
  }
  ~Calibration() {
    // Once ExitCode has reaped the program, its pid may belong to another process, so it is not
    // killed then.
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(master_);
    close(slave_);
  }

  /// Reads the terminal until it has shown `cue` since the last cue; false when the program
  /// ended or nothing came for a long while (a hang, not a slow machine).
  bool Shows(const std::string& cue) {
    for (;;) {
      // The search starts at from_ over everything read so far, so a cue split between two reads
      // is still found, and one "> " never answers for two prompts.
      if (const size_t at = seen_.find(cue, from_); at != std::string::npos) {
        from_ = at + cue.size();
        return true;
      }
      pollfd poll_fd{master_, POLLIN, 0};
      if (poll(&poll_fd, 1, 120000) <= 0) return false;
      char buffer[512];
      const ssize_t got = read(master_, buffer, sizeof buffer);
      if (got <= 0) return false;
      seen_.append(buffer, static_cast<size_t>(got));
    }
  }
  void Type(const std::string& keys) {
    ASSERT_EQ(write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }
  void Signal(int number) { kill(pid_, number); }

  /// Waits for the end; its exit code.
  int ExitCode() {
    int status = 0;
    waitpid(pid_, &status, 0);
    exited_ = true;
    // An exit status is at most 255, so a death by signal stays distinct: SIGKILL (9) gives 1009.
    if (WIFSIGNALED(status)) return 1000 + WTERMSIG(status);
    return WEXITSTATUS(status);
  }
  bool TerminalAsAtStart() {
    termios now{};
    tcgetattr(slave_, &now);
    return now.c_iflag == at_start_.c_iflag && now.c_oflag == at_start_.c_oflag &&
           now.c_lflag == at_start_.c_lflag &&
           std::memcmp(now.c_cc, at_start_.c_cc, sizeof now.c_cc) == 0;
  }
  const std::string& seen() const { return seen_; }

 private:
  pid_t pid_ = -1;
  int master_ = -1;
  int slave_ = -1;
  termios at_start_{};
  bool exited_ = false;
  std::string seen_;
  // Where the next Shows starts looking in seen_: just after the last cue found.
  size_t from_ = 0;
};

TEST(CalibrateHostTest, EveryWayOutLeavesTheTerminalAsFoundAndWritesNoProfile) {
  const struct {
    const char* name;
    std::function<void(Calibration&)> out;
    int exit_code;
  } cases[] = {
      {"Ctrl-C at the question after a stopped title", [](Calibration& c) { c.Type("\x03"); },
       Dos::kBreakExitCode},
      {"a termination while the title goes out again",
       [](Calibration& c) {
         c.Type("\r");
         c.Signal(SIGTERM);
       },
       Dos::kSignalExitBase + SIGTERM},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const test::TempFolder folder;
    Calibration calibration(folder.path());
    ASSERT_TRUE(calibration.Shows("Which track may the test titles overwrite?"));
    ASSERT_TRUE(calibration.Shows("> "));
    calibration.Type("0\r");
    ASSERT_TRUE(calibration.Shows("That cannot be: a track number from 1 to 255"));
    // The new prompt must show before more is typed, since Ask drops the keys that came before it.
    ASSERT_TRUE(calibration.Shows("> "));
    calibration.Type("12");
    calibration.Type("\x7f");  // Backspace takes the 2 back
    // Enter ends the answer as 14; the Esc behind it stays unread by ReadAnswer and is left for
    // StopAsked while the title goes out.
    calibration.Type("4\r\x1b");
    // The echo of that answer: 12, the 2 wiped by "\b \b", then 4; the terminal turns the
    // program's "\n" into "\r\n".
    ASSERT_TRUE(calibration.Shows("12\b \b4\r\n")) << calibration.seen();
    ASSERT_TRUE(calibration.Shows("[Esc] the title stops here.")) << calibration.seen();
    ASSERT_TRUE(calibration.Shows("(Enter or Esc) ")) << calibration.seen();
    c.out(calibration);
    EXPECT_EQ(calibration.ExitCode(), c.exit_code) << calibration.seen();
    EXPECT_TRUE(calibration.TerminalAsAtStart());
    // The program changed to this folder before it started, so its relative -o profile.deck would
    // be here.
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "profile.deck"));
  }
}

// Runs in the test's own process: with question_tty at -1 the command returns before it previews,
// opens the output file or looks for a transmitter.
TEST(CalibrateHostTest, WithoutATerminalToAskAtNothingIsSent) {
  const test::TempFolder folder;
  std::ostringstream out;
  std::ostringstream err;
  CorvaneSetup setup;
  setup.out = &out;
  setup.err = &err;
  setup.platform = test::Quiet();
  setup.question_tty = -1;
  const std::string profile = (folder.path() / "p.deck").string();
  EXPECT_EQ(RunCorvaneCommand({"--calibrate", "-o", profile}, setup), kCalibrationExitCode);
  EXPECT_EQ(err.str(),
            "corvane: --calibrate asks what the deck shows and needs a terminal to ask at, in the "
            "foreground; nothing was sent\n");
  EXPECT_FALSE(std::filesystem::exists(profile));
}

}  // namespace
}  // namespace corvane
