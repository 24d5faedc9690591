// SPDX-License-Identifier: MIT
#include "platform/host/host_dos.h"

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
#include <string>
#include <thread>

#include "platform/host/host_platform.h"
#include "platform/program_exit.h"
#include "testing/host_options.h"

namespace corvane {
namespace {

using test::Io;
using test::Quiet;

using namespace std::chrono_literals;

/// A pseudo-terminal: the test types on the master, the platform reads the slave.
struct Pty {
  int master = -1;
  int slave = -1;
  Pty() { EXPECT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0); }
  ~Pty() {
    close(master);
    close(slave);
  }
  void Type(const std::string& bytes) const {
    ASSERT_EQ(write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
};

struct Pipe {
  int read_end = -1;
  int write_end = -1;
  Pipe() {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    read_end = fds[0];
    write_end = fds[1];
  }
  ~Pipe() {
    close(read_end);
    CloseWriteEnd();
  }
  void CloseWriteEnd() {
    if (write_end >= 0) close(write_end);
    write_end = -1;
  }
};

/// Polls for a key for a generous while: the pseudo-terminal hands bytes over asynchronously.
bool KeyComes(Dos& dos) {
  const auto give_up = std::chrono::steady_clock::now() + 5s;
  while (!dos.KeyPressed()) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

bool SameTermios(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
         cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

TEST(HostKeyboardTest, LoneEscAgainstArrowKeyOnATerminal) {
  Pty pty;
  termios before{};
  ASSERT_EQ(tcgetattr(pty.slave, &before), 0);
  {
    HostPlatform host({}, Io(pty.slave, -1));
    termios raw{};
    ASSERT_EQ(tcgetattr(pty.slave, &raw), 0);
    EXPECT_EQ(raw.c_lflag & (ICANON | ECHO), 0u);
    EXPECT_NE(raw.c_lflag & ISIG, 0u);

    Dos& dos = host.dos();
    pty.Type("\x1b[A");
    EXPECT_EQ(dos.ReadKey(), 0);
    EXPECT_EQ(dos.ReadKey(), 0x48);
    pty.Type("\x1b");
    ASSERT_TRUE(KeyComes(dos));
    EXPECT_EQ(dos.ReadKey(), Dos::kEsc);
    pty.Type("q");
    EXPECT_EQ(dos.ReadKey(), 'q');
    EXPECT_FALSE(dos.KeyPressed());
  }
  termios after{};
  ASSERT_EQ(tcgetattr(pty.slave, &after), 0);
  EXPECT_TRUE(SameTermios(before, after));
}

// Cursor keys typed faster than the program looks: reads split sequences anywhere, one ends in
// the Esc of the next sequence, and the program looks again only after a code has played. Every
// key is still the cursor key it was, never an Esc. A regression: on a busy machine the reader
// came late to the rest of a sequence that a full read had cut, and the decoder, timing it from
// that late read, took the sequence's start for an unknown key.
TEST(HostKeyboardTest, KeyFloodIsNeverTakenForEsc) {
  Pty pty;
  HostPlatform host({}, Io(pty.slave, -1));
  Dos& dos = host.dos();
  constexpr int kArrows = 600;
  std::string flood;
  for (int i = 0; i < kArrows; ++i) flood += "\x1b[A";
  std::thread typist([&] { pty.Type(flood); });
  int wrong = -1;  // the first arrow read as something else
  for (int i = 0; i < kArrows && wrong < 0; ++i) {
    if (i % 40 == 0) dos.Delay(30);  // a code plays between two key checks
    const uint8_t first = dos.ReadKey();
    if (first != 0 || dos.ReadKey() != 0x48) wrong = i;
  }
  typist.join();
  EXPECT_EQ(wrong, -1) << "arrow " << wrong << " was read as another key";
  EXPECT_FALSE(dos.KeyPressed());
}

TEST(HostKeyboardTest, PipedBytesAreWaitingKeysAndNoneWaitsAtItsEnd) {
  Pipe input;
  ASSERT_EQ(write(input.write_end, "a\x1b[A", 4), 4);
  HostPlatform host({}, Io(input.read_end, -1));
  Dos& dos = host.dos();
  ASSERT_TRUE(dos.KeyPressed());
  // No terminal, no escape sequences: each byte is a key as it is.
  for (uint8_t key : {'a', '\x1b', '[', 'A'}) EXPECT_EQ(dos.ReadKey(), key);
  EXPECT_FALSE(dos.KeyPressed());  // open, but empty
  input.CloseWriteEnd();
  EXPECT_FALSE(dos.KeyPressed());
  EXPECT_EQ(dos.ReadKey(), 0);  // at the end no key can come: no wait
}

/// The child of the test below: in a session of its own, with the pseudo-terminal as its
/// controlling terminal or with none, and titles-like bytes on a pipe as stdin. Its exit code is
/// 0 when the keyboard is what the case expects.
[[noreturn]] void ReadUsersKeyboard(const Pty& pty, bool with_terminal) {
  alarm(10);  // ends a wait that never ends, through the platform's orderly way
  setsid();
  if (with_terminal && ioctl(pty.slave, TIOCSCTTY, 0) != 0) _exit(100);
  close(pty.slave);  // reached again through /dev/tty only
  int fds[2];
  if (pipe(fds) != 0 || write(fds[1], "x", 1) != 1) _exit(101);
  close(fds[1]);
  dup2(fds[0], STDIN_FILENO);
  HostPlatform::Options options;
  options.output_fd = -1;
  HostPlatform host({}, options);
  if (!with_terminal) _exit(host.dos().KeyPressed() || host.dos().ReadKey() != 0 ? 1 : 0);
  _exit(host.dos().ReadKey() == 'q' ? 0 : 2);
}

TEST(HostKeyboardTest, KeysComeFromTheControllingTerminalWhenStdinIsNoTerminal) {
  for (bool with_terminal : {true, false}) {
    SCOPED_TRACE(with_terminal ? "a controlling terminal" : "no terminal at all");
    Pty pty;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) ReadUsersKeyboard(pty, with_terminal);
    if (with_terminal) pty.Type("q");
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
}

TEST(HostKeyboardTest, NoKeyboardHasNoKeys) {
  HostPlatform host({}, Quiet());
  EXPECT_FALSE(host.dos().KeyPressed());
  EXPECT_EQ(host.dos().ReadKey(), 0);
}

/// Appends what the master has to read within `timeout_ms`; false when nothing came.
bool ReadSome(int master, std::string& out, int timeout_ms) {
  pollfd in{master, POLLIN, 0};
  if (poll(&in, 1, timeout_ms) <= 0) return false;
  char buffer[256];
  const ssize_t n = read(master, buffer, sizeof buffer);
  if (n <= 0) return false;
  out.append(buffer, static_cast<size_t>(n));
  return true;
}

TEST(HostConsoleTest, WritesReachAPipeAtOnceAndUnchanged) {
  Pipe output;
  HostPlatform host({}, Io(-1, output.write_end));
  host.dos().Write(std::string("a\0\x1b\x9b\xff\n", 6));
  host.dos().WriteNumber(42, 4);
  char buffer[16];
  ASSERT_EQ(read(output.read_end, buffer, sizeof buffer), 10);
  EXPECT_EQ(std::string(buffer, 10), std::string("a\0\x1b\x9b\xff\n  42", 10));
}

// A title that carries a terminal's control sequence must not reach the terminal as one.
TEST(HostConsoleTest, ATitleCannotDriveTheTerminal) {
  Pty pty;
  HostPlatform host({}, Io(-1, pty.slave));
  host.dos().Write("A\x1b]0;pwned\x07\n");
  std::string shown;
  while (shown.find('\n') == std::string::npos && ReadSome(pty.master, shown, 5000)) {
  }
  EXPECT_EQ(shown, "A^[]0;pwned^G\r\n");  // the terminal turns the line end into CR LF
}

// A regression: on a terminal the echo of a title showed a code page's byte (0xDF, ß) raw, which
// a UTF-8 terminal shows as garbage; into a file or a pipe the console stays byte for byte.
TEST(HostConsoleTest, EchoOnATerminalShowsWhatTheDeckGets) {
  const std::string title = "A\xA7\x80\x1b";  // 'A', §, € of Win1250, Esc
  const std::string on_deck = "A? ?";
  {
    Pty pty;
    HostPlatform host({}, Io(-1, pty.slave));
    for (size_t i = 0; i < title.size(); ++i) host.dos().WriteEcho(title[i], on_deck[i]);
    host.dos().WriteLn();
    std::string shown;
    while (shown.find('\n') == std::string::npos && ReadSome(pty.master, shown, 5000)) {
    }
    EXPECT_EQ(shown, "A? ^[\r\n");
  }
  Pipe output;
  HostPlatform host({}, Io(-1, output.write_end));
  for (size_t i = 0; i < title.size(); ++i) host.dos().WriteEcho(title[i], on_deck[i]);
  char buffer[16];
  ASSERT_EQ(read(output.read_end, buffer, sizeof buffer), 4);
  EXPECT_EQ(std::string(buffer, 4), title);
}

// `corvane t.txt > /dev/full` said "stopped by signal 13 (Broken pipe)", though no signal came.
TEST(HostConsoleTest, ConsoleThatCannotBeWrittenEndsTheRunSayingWhyAndOnlyAClosedPipeAsSigpipe) {
  Pipe closed;
  close(closed.read_end);
  closed.read_end = open("/dev/null", O_RDONLY | O_CLOEXEC);  // for the destructor to close
  struct Case {
    const char* name;
    int fd;
    std::string outcome;
  };
  const Case cases[] = {
      {"a full disk", open("/dev/full", O_WRONLY | O_CLOEXEC),
       "run-time error 10: cannot write the console: no space left on device"},
      {"stdout closed at start", open("/dev/null", O_RDONLY | O_CLOEXEC),
       "run-time error 10: cannot write the console: bad file descriptor"},
      {"a pipe without a reader", dup(closed.write_end), "stop 141"},
  };
  for (const Case& one : cases) {
    SCOPED_TRACE(one.name);
    std::string outcome = "written";
    try {
      HostPlatform host({}, Io(-1, one.fd));
      host.dos().Write("Sending data to MiniDisc");
    } catch (const RunTimeError& error) {
      outcome = "run-time error " + std::to_string(error.exit_code()) + ": " + error.message;
    } catch (const ProgramStop& stop) {
      outcome = "stop " + std::to_string(stop.exit_code);
    }
    EXPECT_EQ(outcome, one.outcome);
    close(one.fd);
  }
}

void OwnSigint(int) {}

TEST(HostBreakTest, SigintDispositionIsPutBack) {
  struct sigaction own {};
  own.sa_handler = OwnSigint;
  own.sa_flags = SA_RESTART;
  sigemptyset(&own.sa_mask);
  struct sigaction original {};
  ASSERT_EQ(sigaction(SIGINT, &own, &original), 0);
  {
    HostPlatform host({}, Quiet());
    struct sigaction during {};
    ASSERT_EQ(sigaction(SIGINT, nullptr, &during), 0);
    EXPECT_NE(during.sa_handler, &OwnSigint);
  }
  struct sigaction after {};
  ASSERT_EQ(sigaction(SIGINT, &original, &after), 0);
  EXPECT_EQ(after.sa_handler, &OwnSigint);
  EXPECT_NE(after.sa_flags & SA_RESTART, 0);
}

/// The program of the child: the pseudo-terminal is its controlling terminal, its keyboard and
/// its console; it writes until Ctrl-C stops it and exits with the stop's code.
[[noreturn]] void WriteUntilStopped(int master, int slave) {
  close(master);
  setsid();
  if (ioctl(slave, TIOCSCTTY, 0) != 0) _exit(100);
  int code = 101;
  try {
    HostPlatform host({}, Io(slave, slave));
    for (int i = 0; i < 5000; ++i) {
      host.dos().Write("x");
      host.dos().Delay(2);
    }
  } catch (const ProgramStop& stop) {
    code = stop.exit_code;
  }
  _exit(code);
}

TEST(HostBreakTest, CtrlCWritesCaretCExits255AndRestoresTheTerminal) {
  Pty pty;
  termios before{};
  ASSERT_EQ(tcgetattr(pty.slave, &before), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) WriteUntilStopped(pty.master, pty.slave);

  std::string out;
  const auto give_up = std::chrono::steady_clock::now() + 10s;
  while (out.find('x') == std::string::npos && std::chrono::steady_clock::now() < give_up) {
    ReadSome(pty.master, out, 100);
  }
  pty.Type("\x03");
  int status = 0;
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > give_up) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      FAIL() << "the child did not stop; it wrote: " << out;
    }
    ReadSome(pty.master, out, 10);
  }
  while (ReadSome(pty.master, out, 50)) {
  }
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), Dos::kBreakExitCode);
  ASSERT_GE(out.size(), 4u);
  EXPECT_EQ(out.substr(out.size() - 4), "^C\r\n");  // the terminal turns the line end into CR LF
  termios after{};
  ASSERT_EQ(tcgetattr(pty.slave, &after), 0);
  EXPECT_TRUE(SameTermios(before, after));
}

}  // namespace
}  // namespace corvane
