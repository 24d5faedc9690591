// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>
#include <vector>

#include "remote/line_judge.h"

namespace corvane {

/// What a transmitter could tell of a code that did not go out whole the first time: every play
/// of it, as the line judge saw it.
struct CodeDamage {
  /// The plays in order: each one that was lost and so sent again, then the last.
  std::vector<CodeJudgement> plays;

  const CodeJudgement& last() const { return plays.back(); }
  int resent() const { return static_cast<int>(plays.size()) - 1; }
};

/// Where the program's key codes go. SendCode waits the command delay, plays the code and returns
/// when it has been sent completely; codes never overlap. The program sends through the
/// transmitter that MakeTransmitter builds; tests put a recorder in its place.
class CodeOutput {
 public:
  virtual ~CodeOutput() = default;
  virtual void SendCode(std::string_view code) = 0;
  /// What the line did to the code SendCode sent last, when its first play was not read whole
  /// (lost and sent again, or doubtful); nullptr when it was, and from a transmitter that cannot
  /// tell. Valid until the next SendCode.
  virtual const CodeDamage* damage() const { return nullptr; }
};

}  // namespace corvane
