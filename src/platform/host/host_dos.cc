// SPDX-License-Identifier: MIT
#include "platform/host/host_dos.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "platform/errno_text.h"
#include "platform/fd_output.h"
#include "platform/host/monotonic_clock.h"
#include "platform/program_exit.h"

namespace corvane {

HostDos::HostDos(std::vector<std::string> args, int input_fd, int output_fd, FileStore* files)
    : Dos(std::move(args)),
      output_fd_(output_fd),
      output_is_terminal_(output_fd >= 0 && isatty(output_fd) == 1),
      files_(files ? files : &disk_),
      keyboard_(input_fd) {}

void HostDos::DoWrite(std::string_view text) {
  const bool written = WriteAll(output_fd_, text);
  if (written) return;
  const int error = errno;
  // Nobody reads the titles any more: the program ends by the closed pipe's signal, which the
  // write raised (noted here too, for a console that raises none, such as a socket).
  if (error == EPIPE) return termination_.Note(SIGPIPE);
  throw RunTimeError{Fault::kConsoleFailed, "cannot write the console: " + ErrnoText(error)};
}

bool HostDos::DoKeyPressed() {
  return keyboard_.KeyPressed();
}

uint8_t HostDos::DoReadKey() {
  for (;;) {
    const uint8_t key = keyboard_.ReadKey([this] { return WaitInterrupted(); });
    // A Ctrl-C or a termination during the wait: the caller stops the program. A Ctrl-Z: the
    // process stops, and the wait goes on once it is continued.
    if (!job_.stop_asked() || break_.pending() || termination_.pending()) return key;
    PauseIfAsked();
  }
}

void HostDos::DoDelay(uint16_t ms) {
  if (line_) {
    const LineClock::Sleep sleep = [this](int64_t end_ns) {
      return SleepUnlessInterrupted(end_ns);
    };
    // The line's time: the rest of a wait that a Ctrl-Z cut short follows the continue.
    for (int64_t left = int64_t{ms} * 1'000'000; (left = line_->Wait(left, sleep)) > 0;) {
      if (!job_.stop_asked() || break_.pending() || termination_.pending()) return;
      PauseIfAsked();
    }
    return;
  }
  int64_t end_ns = MonotonicClock::ReadNanoseconds() + int64_t{ms} * 1'000'000;
  for (;;) {
    termination_.SleepUntil(end_ns, [this] { return WaitInterrupted(); });
    if (!job_.stop_asked() || break_.pending() || termination_.pending()) return;
    // The time spent stopped does not count: the rest of the wait follows the continue.
    const int64_t stopped_at = MonotonicClock::ReadNanoseconds();
    PauseIfAsked();
    end_ns += MonotonicClock::ReadNanoseconds() - stopped_at;
  }
}

bool HostDos::WaitInterrupted() const {
  return break_.pending() || termination_.pending() || job_.stop_asked();
}

bool HostDos::SleepUnlessInterrupted(int64_t end_ns) const {
  termination_.SleepUntil(end_ns, [this] { return WaitInterrupted(); });
  return !WaitInterrupted();
}

void HostDos::PauseIfAsked() {
  // After any stop (a SIGSTOP from elsewhere too) the shell has put its own settings back.
  const bool continued = job_.TakeContinued();
  if (!job_.stop_asked()) {
    if (continued) keyboard_.RetakeTerminal();
    return;
  }
  keyboard_.ReleaseTerminal();
  if (line_) line_->Rest();  // the codes it holds go out whole before the stop
  job_.StopProcess();        // returns at once in an orphaned process group, which nothing can stop
  keyboard_.RetakeTerminal();
  job_.TakeContinued();
}

bool HostDos::TakeBreak() {
  return break_.Take();
}

int HostDos::TakeTermination() {
  return termination_.Take();
}

std::unique_ptr<ByteSource> HostDos::DoOpen(const std::string& name) {
  return files_->Open(name);
}

std::string HostDos::DoOpenProblem(const std::string& name) {
  return files_->OpenProblem(name);
}

std::vector<std::string> HostDos::DoListDirectory() {
  return files_->ListDirectory();
}

std::string HostDos::DoGetEnv(const std::string& name) const {
  const char* value = std::getenv(name.c_str());
  return value ? value : "";
}

}  // namespace corvane
