// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>

namespace corvane::test {

/// Stalls this whole process for `stall` every `every`, as a busy host stalls a virtual machine:
/// a child process stops it (SIGSTOP) and continues it (SIGCONT), `times` times or until the
/// object goes. The child never leaves the process stopped: it ends only between two stalls.
class ProcessStalls {
 public:
  ProcessStalls(std::chrono::microseconds every, std::chrono::microseconds stall, int times = -1) {
    int ends[2];
    if (pipe(ends) != 0) ADD_FAILURE() << "no pipe for the stalls";
    const pid_t parent = getpid();
    child_ = fork();
    if (child_ == 0) {
      close(ends[1]);
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      Stall(parent, ends[0], every, stall, times);
    }
    close(ends[0]);
    stop_ = ends[1];
  }
  ~ProcessStalls() {
    close(stop_);
    int status = 0;
    waitpid(child_, &status, 0);
  }
  ProcessStalls(const ProcessStalls&) = delete;
  ProcessStalls& operator=(const ProcessStalls&) = delete;

 private:
  /// The child: only calls that are safe after a fork of a process with threads.
  [[noreturn]] static void Stall(pid_t parent, int stop, std::chrono::microseconds every,
                                 std::chrono::microseconds stall, int times) {
    const auto pause_ms = static_cast<int>((every - stall).count() / 1000);
    const timespec length{static_cast<time_t>(stall.count() / 1'000'000),
                          static_cast<long>(stall.count() % 1'000'000 * 1000)};
    for (int k = 0; k != times; ++k) {
      pollfd end{stop, POLLIN, 0};
      if (poll(&end, 1, pause_ms) != 0) _exit(0);  // closed: the stalls are over
      kill(parent, SIGSTOP);
      nanosleep(&length, nullptr);
      kill(parent, SIGCONT);
    }
    _exit(0);
  }

  pid_t child_ = -1;
  int stop_ = -1;
};

}  // namespace corvane::test
