// SPDX-License-Identifier: MIT
#pragma once

#include <ostream>
#include <string>
#include <string_view>

namespace corvane {

/// How a program speaks to its user, on stderr: every message is one line that begins with the
/// program's name ("corvane: nothing was sent") and is flushed at its end, so that it arrives
/// whole and at once, also between the console's lines on a shared terminal. The one place that
/// writes a program's name before its messages: each part that speaks to the user says its text
/// through its program's voice, on the stream it was given.
class ProgramVoice {
 public:
  constexpr explicit ProgramVoice(std::string_view program) : program_(program) {}

  /// Writes "<program>: <text>" and a line end on `user`, and flushes. The text may quote a
  /// file's bytes: its controls are shown as stand-ins (VisibleInMessage), so that no file drives
  /// the user's terminal. Takes no memory, so it also tells of memory running out.
  void Say(std::ostream& user, std::string_view text) const;
  /// "<program>: <text>", with stand-ins as Say writes them, without a line end: for lines gathered
  /// before they are written, and a question that waits on the same line for its answer.
  std::string Message(std::string_view text) const;
  /// "<program>: warning: <text>", without a line end.
  std::string Warning(std::string_view text) const;

  /// The program's name, as its messages begin with it.
  constexpr std::string_view program() const { return program_; }

 private:
  std::string_view program_;
};

/// The voice of corvane: its program and platforms speak with it wherever they run, also in
/// corvane-sim and in the preview before a real run, whose messages are corvane's.
inline constexpr ProgramVoice kCorvane{"corvane"};

}  // namespace corvane
