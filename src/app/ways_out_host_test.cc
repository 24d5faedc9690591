// SPDX-License-Identifier: MIT
// Every way the real program can end, run in a child process on a pseudo-terminal that is its
// controlling terminal, keyboard and (mostly) console: the exit code, the level the port's lines
// were left at and the terminal's settings afterwards.

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "driver/program.h"
#include "platform/host/host_platform.h"
#include "platform/host/play_timing.h"
#include "platform/program_exit.h"
#include "testing/recording_port.h"
#include "testing/temp_folder.h"

namespace corvane {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

/// Small delays, except a long wait after the name entry opens: a stop must cut it short.
const char* const kIni =
    "CommandDelay=1\nStopDelay=0\nSelectTrackDelay=0\nSetNameModeDelay=30000\n"
    "ReSetNameModeDelay=0\n";
const char* const kQuickIni = "CommandDelay=1\nSetNameModeDelay=1\n";

struct Fds {
  int pty_master = -1;
  int pty_slave = -1;
  int console_read = -1;  ///< the console when it is a pipe, else -1
  int console_write = -1;
  int report_read = -1;
  int report_write = -1;
  termios at_start{};  ///< the pseudo-terminal's settings before the child began
};

/// What the child tells the parent after its run: the port's last level and how its plays went.
struct ChildReport {
  int last_level = -2;  ///< -1: never written
  int plays = 0;
  /// Plays whose samples read back as no whole first frame that no whole play followed: a code a
  /// stall of the machine cut is sent again whole, so only a cut the program did not mend counts.
  int cuts_not_sent_again = 0;
  int64_t worst_tick_late_ns = 0;  ///< the latest tick of any play, from its deadline
};

/// Takes every play the tick thread finished.
struct PlayLog {
  std::mutex mutex;
  ChildReport report;
  void Take(const PlayRecord& play) {
    std::lock_guard lock(mutex);
    ++report.plays;
    if (play.bits.empty()) {
      ++report.cuts_not_sent_again;
    } else {
      report.cuts_not_sent_again = 0;
    }
    for (int64_t late : play.tick_late_ns) {
      report.worst_tick_late_ns = std::max(report.worst_tick_late_ns, late);
    }
  }
};

struct WayOut {
  const char* name;
  std::string titles = "Disc\n";
  std::string ini = kIni;
  std::string argument = "titles.txt";
  bool console_is_pipe = false;
  /// A file the console is written to instead of the terminal or the pipe.
  const char* console_file = nullptr;
  bool timer_ticks = true;
  /// false: the child stays in the test's session, in a process group of its own, so a stop
  /// signal stops it (a session of its own would be an orphaned process group, which ignores
  /// them); the pseudo-terminal is then only its keyboard and console.
  bool own_session = true;
  /// What the parent does once the child's console shows `cue` (nothing when empty).
  std::string cue{};
  std::function<void(pid_t, Fds&)> act = [](pid_t, Fds&) {};
  int exit_code;
};

/// The child: the pseudo-terminal becomes its controlling terminal, and the real program runs
/// in `dir` on a host platform whose port writes go to a recording device.
[[noreturn]] void RunChild(const WayOut& way, const Fds& fds, const fs::path& dir) {
  close(fds.pty_master);
  close(fds.report_read);
  if (fds.console_read >= 0) close(fds.console_read);
  if (way.own_session) {
    setsid();
    if (ioctl(fds.pty_slave, TIOCSCTTY, 0) != 0) _exit(100);
  } else if (setpgid(0, 0) != 0) {
    _exit(100);
  }
  if (chdir(dir.c_str()) != 0) _exit(101);
  test::RecordingPort device;
  PlayLog plays;
  int code = 102;
  {
    HostPlatform::Options options;
    options.on_play = [&plays](const PlayRecord& play) { plays.Take(play); };
    options.input_fd = fds.pty_slave;
    options.output_fd = way.console_is_pipe ? fds.console_write : fds.pty_slave;
    if (way.console_file) options.output_fd = open(way.console_file, O_WRONLY | O_CLOEXEC);
    options.port_device = &device;
    options.timer_ticks = way.timer_ticks;
    HostPlatform host({way.argument}, options);
    RunObserver no_observer;
    code = RunCorvane(host.dos(), host.pc(), std::cerr, no_observer);
  }
  ChildReport report = plays.report;
  report.last_level = device.last();
  if (write(fds.report_write, &report, sizeof report) != sizeof report) _exit(103);
  _exit(code);
}

bool SameTermios(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
         cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

/// Appends what `fd` has within `timeout_ms`.
void ReadSome(int fd, std::string& out, int timeout_ms) {
  if (fd < 0) return;
  pollfd in{fd, POLLIN, 0};
  if (poll(&in, 1, timeout_ms) <= 0) return;
  char buffer[512];
  const ssize_t n = read(fd, buffer, sizeof buffer);
  if (n > 0) out.append(buffer, static_cast<size_t>(n));
}

struct Outcome {
  int exit_code = -1;
  ChildReport child;
  bool terminal_unchanged = false;
  std::set<std::string> files_after;
  std::string console;
};

class WaysOutTest : public ::testing::Test {
 protected:
  Outcome Run(const WayOut& way) {
    const fs::path& dir_ = folder_.path();
    std::ofstream(dir_ / "titles.txt", std::ios::binary) << way.titles;
    std::ofstream(dir_ / "Corvane.ini", std::ios::binary) << way.ini;
    Fds fds;
    EXPECT_EQ(openpty(&fds.pty_master, &fds.pty_slave, nullptr, nullptr, nullptr), 0);
    int pipe_fds[2];
    EXPECT_EQ(pipe(pipe_fds), 0);
    fds.report_read = pipe_fds[0];
    fds.report_write = pipe_fds[1];
    if (way.console_is_pipe) {
      EXPECT_EQ(pipe(pipe_fds), 0);
      fds.console_read = pipe_fds[0];
      fds.console_write = pipe_fds[1];
    }
    EXPECT_EQ(tcgetattr(fds.pty_slave, &fds.at_start), 0);
    std::cout.flush();  // the child must not write the parent's buffered lines again
    const pid_t child = fork();
    if (child == 0) RunChild(way, fds, dir_);
    EXPECT_GT(child, 0);
    close(fds.report_write);
    if (fds.console_write >= 0) close(fds.console_write);

    Outcome outcome;
    outcome.exit_code = WaitForChild(child, way, fds, outcome.console);
    ChildReport report;
    if (read(fds.report_read, &report, sizeof report) == sizeof report) outcome.child = report;
    termios after{};
    EXPECT_EQ(tcgetattr(fds.pty_slave, &after), 0);
    outcome.terminal_unchanged = SameTermios(fds.at_start, after);
    for (const auto& entry : fs::directory_iterator(dir_)) {
      outcome.files_after.insert(entry.path().filename().string());
    }
    for (int fd : {fds.pty_master, fds.pty_slave, fds.console_read, fds.report_read}) {
      if (fd >= 0) close(fd);
    }
    return outcome;
  }

 private:
  /// Reads the console, acts at the cue, and waits a bounded while for the child: one that does
  /// not end (a tick thread that never stops, a wait that is not cut short) is killed, and fails.
  static int WaitForChild(pid_t child, const WayOut& way, Fds& fds, std::string& console) {
    const auto give_up = std::chrono::steady_clock::now() + 15s;
    bool acted = way.cue.empty();
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > give_up) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        ADD_FAILURE() << way.name << ": the child did not end; its console: " << console;
        return -1;
      }
      ReadSome(way.console_is_pipe ? fds.console_read : fds.pty_master, console, 10);
      if (!acted && console.find(way.cue) != std::string::npos) {
        acted = true;
        way.act(child, fds);
      }
    }
    if (!WIFEXITED(status)) return -1000 - WTERMSIG(status);
    return WEXITSTATUS(status);
  }

  test::TempFolder folder_;
};

/// Sends `signal_number` a while after the cue: the name entry's long wait has begun by then.
std::function<void(pid_t, Fds&)> Signal(int signal_number) {
  return [signal_number](pid_t child, Fds&) {
    std::this_thread::sleep_for(600ms);
    kill(child, signal_number);
  };
}

std::function<void(pid_t, Fds&)> Type(std::string keys) {
  return [keys](pid_t, Fds& fds) {
    ASSERT_EQ(write(fds.pty_master, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  };
}

TEST_F(WaysOutTest, EveryWayOutLeavesThePortLowAndTheTerminalAsFound) {
  const std::string long_title = "Disc With A Title Long Enough To Be Stopped In The Middle\n";
  std::vector<WayOut> ways;
  ways.push_back({.name = "normal end", .ini = kQuickIni, .exit_code = 0});
  ways.push_back({.name = "Esc during a title",
                  .titles = long_title,
                  .ini = kQuickIni,
                  .cue = " MD) Di",
                  .act = Type("\x1b"),
                  .exit_code = 0});
  ways.push_back({.name = "Ctrl-C",
                  .titles = long_title,
                  .ini = kQuickIni,
                  .cue = " MD) Di",
                  .act = Type("\x03"),
                  .exit_code = Dos::kBreakExitCode});
  ways.push_back({.name = "Ctrl-C during a long wait",
                  .cue = " MD) ",
                  .act = Signal(SIGINT),
                  .exit_code = Dos::kBreakExitCode});
  // kill -PIPE was ignored (the run went on to its end, exit 0).
  for (int signal_number : {SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU,
                            SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO, SIGPWR, SIGRTMIN, SIGRTMAX}) {
    const bool real_time = signal_number >= SIGRTMIN;  // strsignal's own buffer names those
    ways.push_back({.name = real_time ? "a real-time signal" : strsignal(signal_number),
                    .cue = " MD) ",
                    .act = Signal(signal_number),
                    .exit_code = 128 + signal_number});
  }
  ways.push_back({.name = "read error on the titles file",
                  .argument = "/proc/self/mem",
                  .exit_code = static_cast<int>(Fault::kReadError)});
  ways.push_back({.name = "timer stopped",
                  .timer_ticks = false,
                  .exit_code = static_cast<int>(Fault::kTimerStopped)});
  ways.push_back({.name = "console is a pipe closed during a title",
                  .titles = long_title,
                  .ini = kQuickIni,
                  .console_is_pipe = true,
                  .cue = " MD) Di",
                  .act =
                      [](pid_t, Fds& fds) {
                        close(fds.console_read);
                        fds.console_read = -1;
                      },
                  .exit_code = 128 + SIGPIPE});
  ways.push_back({.name = "console on a full disk",
                  .console_file = "/dev/full",
                  .exit_code = static_cast<int>(Fault::kConsoleFailed)});
  for (const WayOut& way : ways) {
    SCOPED_TRACE(way.name);
    const Outcome outcome = Run(way);
    EXPECT_EQ(outcome.exit_code, way.exit_code) << outcome.console;
    EXPECT_TRUE(outcome.child.last_level == 0x00 || outcome.child.last_level == -1)
        << outcome.child.last_level;
    EXPECT_TRUE(outcome.terminal_unchanged);
    EXPECT_EQ(outcome.files_after, (std::set<std::string>{"Corvane.ini", "titles.txt"}));
    std::cout << way.name << ": exit " << outcome.exit_code << ", port last at "
              << outcome.child.last_level << " (-1: never written), terminal "
              << (outcome.terminal_unchanged ? "as found" : "CHANGED") << std::endl;
  }
}

// The Esc comes while the code of 'F' plays, long before the key check that follows the echo
// of 'i': it is taken there, as a key that arrived, not timed from the moment it was read.
TEST_F(WaysOutTest, EscDuringACodeIsTakenAtTheNextKeyCheckNotOneCharacterLate) {
  const Outcome outcome = Run({.name = "Esc on time",
                               .titles = "Disc\n1) First Song\n",
                               .ini = "CommandDelay=20\nSetNameModeDelay=0\n",
                               .cue = " 1) F",
                               .act = Type("\x1b"),
                               .exit_code = 0});
  EXPECT_EQ(outcome.exit_code, 0);
  const size_t line = outcome.console.find(" 1) F");
  ASSERT_NE(line, std::string::npos) << outcome.console;
  EXPECT_EQ(outcome.console.substr(line), " 1) Fi") << outcome.console;
}

// Ctrl-Z while a title is typed, then fg: the process stops only once the code that plays has
// ended, with the terminal put back while it is stopped, and goes on from there; no play is
// late by the time spent stopped, and the watchdog does not count it.
TEST_F(WaysOutTest, CtrlZAndFgFinishTheCodeStopAndGoOnWithTheNext) {
  bool stopped = false;
  bool terminal_put_back = false;
  const Outcome outcome =
      Run({.name = "Ctrl-Z and fg",
           .titles = "Disc With A Title\n1) Song\n",
           .ini = kQuickIni,
           .own_session = false,
           .cue = " MD) Di",
           .act =
               [&](pid_t child, Fds& fds) {
                 std::this_thread::sleep_for(50ms);  // into the code of the character
                 kill(child, SIGTSTP);
                 int status = 0;
                 stopped = waitpid(child, &status, WUNTRACED) == child && WIFSTOPPED(status);
                 termios during{};
                 terminal_put_back =
                     tcgetattr(fds.pty_slave, &during) == 0 && SameTermios(fds.at_start, during);
                 std::this_thread::sleep_for(1500ms);  // longer than the watchdog's bound
                 kill(child, SIGCONT);
               },
           .exit_code = 0});
  EXPECT_TRUE(stopped);
  EXPECT_TRUE(terminal_put_back);
  EXPECT_EQ(outcome.exit_code, 0) << outcome.console;
  EXPECT_TRUE(outcome.terminal_unchanged);
  EXPECT_EQ(outcome.child.last_level, 0x00);
  EXPECT_NE(outcome.console.find(" MD) Disc With A Title\r\n  1) Song\r\n"), std::string::npos)
      << outcome.console;
  // 2 stops, 2 name entries, 17 + 4 characters, a track key, its selection, the closing stop.
  EXPECT_GT(outcome.child.plays, 20);
  // A busy machine may stall a play and the player cut it; it then sends that code again whole.
  EXPECT_EQ(outcome.child.cuts_not_sent_again, 0);
  EXPECT_LT(outcome.child.worst_tick_late_ns, 500'000'000) << "a play went on across the stop";
}

// A session of its own is an orphaned process group: the kernel lets no stop signal stop it.
// A Ctrl-Z there must not leave the terminal in line mode for the rest of the run: Esc still
// stops it.
TEST_F(WaysOutTest, CtrlZThatCannotStopLeavesTheKeysWorking) {
  const Outcome outcome = Run({.name = "Ctrl-Z in an orphaned process group",
                               .titles = "Disc With A Title Long Enough To Be Stopped\n",
                               .ini = kQuickIni,
                               .cue = " MD) Di",
                               .act =
                                   [](pid_t child, Fds& fds) {
                                     kill(child, SIGTSTP);
                                     std::this_thread::sleep_for(300ms);
                                     Type("\x1b")(child, fds);
                                   },
                               .exit_code = 0});
  EXPECT_EQ(outcome.exit_code, 0);
  EXPECT_TRUE(outcome.terminal_unchanged);
  EXPECT_EQ(outcome.console.find("Stopped"), std::string::npos) << outcome.console;
}

}  // namespace
}  // namespace corvane
