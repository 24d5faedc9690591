// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>
#include <vector>

#include "remote/frame_builder.h"
#include "remote/line_judge.h"
#include "remote/press_model.h"

namespace corvane {

/// What a transmitter could tell of a code that did not go out whole the first time: every play
/// of it, as the line judge saw it.
struct CodeDamage {
  /// The plays in order: each one that was lost and so sent again, then the last.
  std::vector<CodeJudgement> plays;

  const CodeJudgement& last() const { return plays.back(); }
  int resent() const { return static_cast<int>(plays.size()) - 1; }
};

/// How one code goes out: its frame `frames` times back to back (1 to kMaxFrameRepetitions) after
/// a pause of `pause_ms` milliseconds, to a deck that takes a press as `press` says (which the
/// player's guard and the line judge go by).
struct CodeShape {
  int frames = kFrameRepetitions;
  uint16_t pause_ms = 0;
  PressModel press;

  friend bool operator==(const CodeShape&, const CodeShape&) = default;
};

/// Where the program's key codes go. SendCode waits the command delay, plays the code and returns
/// when it has been sent completely; codes never overlap. The program sends through the
/// transmitter that MakeTransmitter builds; tests put a recorder in its place.
class CodeOutput {
 public:
  virtual ~CodeOutput() = default;
  virtual void SendCode(std::string_view code) = 0;
  /// Sends `code` as `shape` says, in place of the three frames after the command delay to the
  /// default deck that SendCode sends; otherwise alike.
  virtual void SendShaped(std::string_view code, const CodeShape& shape) = 0;
  /// What the line did to the code SendCode sent last, when its first play was not read whole
  /// (lost and sent again, or doubtful); nullptr when it was, and from a transmitter that cannot
  /// tell. Valid until the next SendCode.
  virtual const CodeDamage* damage() const { return nullptr; }
};

}  // namespace corvane
