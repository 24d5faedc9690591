#pragma once

#include <string_view>

namespace corvane {

/// Where the program's key codes go. SendCode waits the command delay, plays the code and returns
/// when it has been sent completely; codes never overlap. The program's one implementation is
/// RemoteSender; tests put a recorder in front of it.
class CodeOutput {
 public:
  virtual ~CodeOutput() = default;
  virtual void SendCode(std::string_view code) = 0;
};

}  // namespace corvane
