// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/disk/disk_files.h"
#include "platform/dos.h"
#include "platform/host/break_signal.h"
#include "platform/host/job_control.h"
#include "platform/host/keyboard.h"
#include "platform/host/termination_signal.h"
#include "transmit/line_clock.h"

namespace corvane {

/// The operating-system services on Linux: the console is a descriptor written at once and
/// unbuffered (on a terminal with its control bytes made visible, elsewhere byte for byte), the
/// keyboard another (see Keyboard), the millisecond wait sleeps on CLOCK_MONOTONIC and ends early
/// at Ctrl-C or a termination, Ctrl-C is noted by a SIGINT handler and every other signal that
/// would end the process by another (TerminationSignal). A console that is a pipe without a
/// reader ends the program by SIGPIPE (exit code 141); any other write that fails for good (a
/// full disk, an I/O error) is a run-time error that names the cause (kConsoleFailed). Ctrl-Z stops
/// the process at the next safe point, with the terminal's settings put back, and fg takes it raw
/// again (JobControl). The terminal settings and the signal dispositions found are put back when it
/// ends.
class HostDos final : public Dos {
 public:
  /// Files are opened through `files` when it is given (it must outlive this), else on the disk.
  HostDos(std::vector<std::string> args, int input_fd, int output_fd, FileStore* files = nullptr);

  /// From now on the millisecond waits are `clock`'s, and a Ctrl-Z lets it play out what it
  /// holds before the process stops; nullptr: the machine's clock again. `clock` must stay
  /// until it is taken back.
  void SetLineClock(LineClock* clock) { line_ = clock; }

 private:
  void DoWrite(std::string_view text) override;
  /// On a terminal, a title character beyond ASCII shows as what the deck gets.
  bool DoConsoleIsTerminal() const override { return output_is_terminal_; }
  bool DoKeyPressed() override;
  uint8_t DoReadKey() override;
  void DoDelay(uint16_t ms) override;
  bool TakeBreak() override;
  int TakeTermination() override;
  std::unique_ptr<ByteSource> DoOpen(const std::string& name) override;
  std::vector<std::string> DoListDirectory() override;
  std::string DoGetEnv(const std::string& name) const override;
  std::string DoOpenProblem(const std::string& name) override;
  void PauseIfAsked() override;
  /// True when a wait must end: a Ctrl-C, a termination or a Ctrl-Z came.
  bool WaitInterrupted() const;
  /// Sleeps until `end_ns`, or less when a wait must end; true when it must not.
  bool SleepUnlessInterrupted(int64_t end_ns) const;

  int output_fd_;
  bool output_is_terminal_;  ///< control bytes are then shown as stand-ins (VisibleOnTerminal)
  DiskFiles disk_;
  FileStore* files_;
  BreakSignal break_;
  TerminationSignal termination_;
  JobControl job_;
  Keyboard keyboard_;
  LineClock* line_ = nullptr;
};

}  // namespace corvane
