// SPDX-License-Identifier: MIT
#include "platform/host/keyboard_terminal.h"

#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace corvane {
namespace {

/// 0 when the keyboard is standard input and the notice is there exactly when `background`.
int ChooseKeyboard(bool background) {
  std::ostringstream notices;
  int fd;
  {
    KeyboardTerminal terminal(notices);
    fd = terminal.fd();
  }
  const bool told = notices.str().find("needs the terminal") != std::string::npos;
  return fd == STDIN_FILENO && told == background ? 0 : 1;
}

int ExitCode(pid_t child) {
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

/// `corvane FILE &`: the kernel would stop it silently as it takes the terminal, so it says
/// first that it needs the terminal. In the foreground it says nothing.
TEST(KeyboardTerminalTest, InTheBackgroundItSaysItNeedsTheTerminal) {
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {  // a shell of its own: a session with the pseudo-terminal
    setsid();
    if (ioctl(slave, TIOCSCTTY, 0) != 0) _exit(100);
    dup2(slave, STDIN_FILENO);
    if (ChooseKeyboard(false) != 0) _exit(101);
    const pid_t job = fork();
    if (job == 0) {
      setpgid(0, 0);  // a job the shell did not bring to the foreground
      _exit(ChooseKeyboard(true));
    }
    _exit(ExitCode(job) == 0 ? 0 : 102);
  }
  EXPECT_EQ(ExitCode(child), 0);
  close(master);
  close(slave);
}

}  // namespace
}  // namespace corvane
