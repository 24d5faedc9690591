// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text_file.h"

namespace corvane {

/// The operating-system services the program takes: console, keyboard, millisecond wait, program
/// stop, arguments and text files. Public calls hold the rules every platform shares (Ctrl-Break,
/// stop); the platform supplies the private Do* operations.
class Dos {
 public:
  static constexpr uint8_t kEsc = 27;
  static constexpr int kBreakExitCode = 255;
  /// A stop by a termination signal exits with this plus the signal's number, as a shell reports
  /// a process that the signal ended.
  static constexpr int kSignalExitBase = 128;

  explicit Dos(std::vector<std::string> args) : args_(std::move(args)) {}
  virtual ~Dos() = default;
  Dos(const Dos&) = delete;
  Dos& operator=(const Dos&) = delete;

  /// Writes the bytes unchanged, with no line end; they show at once. On a console that is a
  /// terminal (ConsoleIsTerminal) a title must not drive it, so every control byte shows as a
  /// stand-in there (VisibleOnTerminal). A Ctrl-Break noted before
  /// the end of the write stops the program there (exit code 255, after "^C"); so does a
  /// termination (see TakeTermination), silently, and one noted before the write stops the
  /// program without writing.
  void Write(std::string_view text);
  void WriteLn() { Write("\n"); }
  /// Writes the echo of a title character as Write does: `ch` itself, byte for byte, except on a
  /// terminal, which would show a character beyond ASCII as something else than the titles file
  /// meant (a terminal in UTF-8 shows a lone code-page byte as garbage): there it shows
  /// `on_deck`, what the deck gets for it.
  void WriteEcho(char ch, char on_deck);
  /// `value` right-aligned in a field of `width` characters (0: no leading spaces).
  void WriteNumber(int64_t value, int width);

  /// True when a key is waiting; the key stays waiting. A termination noted before stops the
  /// program.
  bool KeyPressed();
  /// Takes the next key, waiting for one. Esc is 27; an extended key gives 0 and then its scan
  /// code. A Ctrl-Break or a termination noted before or during the wait stops the program.
  uint8_t ReadKey();

  /// Waits `ms` milliseconds; 0 returns at once. A termination or a Ctrl-Break noted before or
  /// during the wait stops the program, the wait cut short; so even Delay(0) is a point where it
  /// stops. The timed player does not wait here, so a code that plays is played to its end.
  void Delay(uint16_t ms);

  /// Ends the program with `exit_code`, unwinding to main.
  [[noreturn]] void Stop(int exit_code);

  /// The number of command-line arguments, and the argument `index` (1-based; empty if absent).
  int ParamCount() const { return static_cast<int>(args_.size()); }
  std::string ParamStr(int index) const;

  /// The value of the environment variable `name`; empty when it is unset.
  std::string GetEnv(const std::string& name) const { return DoGetEnv(name); }

  /// Opens a text file by name for reading. nullptr when it cannot be opened, for any reason.
  /// Its reads stop the program as a console write does when a Ctrl-Break or a termination was
  /// noted, so a pipe that delivers nothing or a device without end cannot hold it.
  std::unique_ptr<TextFile> OpenText(const std::string& name);
  /// Opens `name` as DOS would, ignoring the case of its letters: the file of exactly that name
  /// when it can be opened, else the first (in byte order) of the current directory whose name
  /// differs from it only in the case of its letters. nullptr when none can be opened. The name
  /// of the file opened goes to `opened`, when given; when none opens, `unreadable` (when given)
  /// gets the name of the first of them that is there but cannot be opened (OpenProblem), or "".
  std::unique_ptr<TextFile> OpenTextIgnoringCase(const std::string& name,
                                                 std::string* opened = nullptr,
                                                 std::string* unreadable = nullptr);
  /// Why the file `name`, which OpenText could not open, cannot be opened although it is there,
  /// in the system's words; empty when there is no such file.
  std::string OpenProblem(const std::string& name) { return DoOpenProblem(name); }

 private:
  class CheckedSource;

  [[noreturn]] void HandleBreak();
  /// Stops the program for a Ctrl-Break or a termination noted before.
  void CheckStops();
  /// Stops the program with the signal's exit code when a termination was noted.
  void CheckTermination();

  virtual void DoWrite(std::string_view text) = 0;
  /// Whether the console is a terminal, which the public writes show control bytes on as
  /// stand-ins.
  virtual bool DoConsoleIsTerminal() const { return false; }
  virtual bool DoKeyPressed() = 0;
  /// Called only when a key is waiting or the platform can wait for one.
  virtual uint8_t DoReadKey() = 0;
  virtual void DoDelay(uint16_t ms) = 0;
  /// True once for every Ctrl-Break that the platform noted. A platform's wait ends early once
  /// one is noted.
  virtual bool TakeBreak() = 0;
  /// The number of the signal (SIGTERM, SIGHUP, ...) that asked the program to end, once, or 0.
  /// The timed player never asks, so a code that plays is played to its end; a platform's wait
  /// ends early once one is noted.
  virtual int TakeTermination() = 0;
  virtual std::unique_ptr<ByteSource> DoOpen(const std::string& name) = 0;
  /// The names of the entries of the current directory, in any order.
  virtual std::vector<std::string> DoListDirectory() = 0;
  virtual std::string DoGetEnv(const std::string& name) const = 0;
  virtual std::string DoOpenProblem(const std::string& /*name*/) { return {}; }
  /// Called at every point where a termination is looked for: the platform may stop the process
  /// here for the user (Ctrl-Z) and return once it is continued. The timed player never comes
  /// here, so a code is never cut.
  virtual void PauseIfAsked() {}

  std::vector<std::string> args_;
};

}  // namespace corvane
