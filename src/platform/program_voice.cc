// SPDX-License-Identifier: MIT
#include "platform/program_voice.h"

#include "platform/terminal_text.h"

namespace corvane {

void ProgramVoice::Say(std::ostream& user, std::string_view text) const {
  user << program_ << ": ";
  WriteVisibleInMessage(text, [&user](std::string_view piece) { user << piece; });
  user << '\n' << std::flush;
}

std::string ProgramVoice::Message(std::string_view text) const {
  std::string message(program_);
  message += ": ";
  message += VisibleInMessage(text);
  return message;
}

std::string ProgramVoice::Warning(std::string_view text) const {
  return Message("warning: " + std::string(text));
}

}  // namespace corvane
