#pragma once

#include <string_view>

namespace corvane {

/// Where the program's key codes go. SendCode waits the command delay, plays the code and returns
/// when it has been sent completely; codes never overlap. The program sends through the
/// transmitter that MakeTransmitter builds; tests put a recorder in its place.
class CodeOutput {
 public:
  virtual ~CodeOutput() = default;
  virtual void SendCode(std::string_view code) = 0;
};

}  // namespace corvane
