// SPDX-License-Identifier: MIT
#include "app/calibration_terminal.h"

namespace corvane {
namespace {

constexpr uint8_t kBackspace = 8;
constexpr uint8_t kDelete = 127;
constexpr uint8_t kExtendedKey = 0;

}  // namespace

void TerminalAnswerer::Tell(const std::string& text) {
  out_ << text << "\n" << std::flush;
}

std::optional<std::string> TerminalAnswerer::Ask(const CalibrationQuestion& question,
                                                 const std::string& again) {
  // Keys typed while the title went out answer nothing yet: the answer is to what the display
  // shows once it is done.
  while (dos_.KeyPressed()) dos_.ReadKey();
  // An empty `again` is the first asking, with the step and its forms; otherwise only the reason
  // for the refusal comes before the prompt.
  if (again.empty()) {
    out_ << "\n";
    Tell(question.step);
    Tell(question.ask);
    for (const std::string& form : question.forms) Tell("  " + form);
  } else {
    Tell("That cannot be: " + again + ".");
  }
  switch (question.kind) {
    case CalibrationQuestion::Kind::kTrack:
      out_ << "> " << std::flush;
      break;
    case CalibrationQuestion::Kind::kStopped:
      out_ << "(Enter or Esc) " << std::flush;
      break;
    case CalibrationQuestion::Kind::kDisplay:
      out_ << "(Esc: send the title again) > " << std::flush;
      break;
  }
  return ReadAnswer();
}

// Enter on an empty line gives an empty string, which is an answer, unlike the nullopt of Esc.
std::optional<std::string> TerminalAnswerer::ReadAnswer() {
  std::string line;
  for (;;) {
    const uint8_t key = dos_.ReadKey();
    if (key == Dos::kEsc) {
      Tell(" [Esc]");
      return std::nullopt;
    }
    if (key == '\r' || key == '\n') {
      out_ << "\n" << std::flush;
      return line;
    }
    if (key == kExtendedKey) {
      // Left unread, the scan code would pass for a typed character: the up arrow's, 72, is 'H'.
      dos_.ReadKey();  // its scan code: arrows and function keys type nothing
    } else if (key == kBackspace || key == kDelete) {
      // With nothing typed there is nothing to wipe, so the prompt itself stays.
      if (!line.empty()) {
        line.pop_back();
        out_ << "\b \b" << std::flush;
      }
    } else if (key >= 0x20 && key < 0x7F) {
      line += static_cast<char>(key);
      out_ << static_cast<char>(key) << std::flush;
    }
  }
}

bool TerminalAnswerer::StopAsked() {
  // Takes all waiting keys without blocking; an Esc among others counts, and the rest are dropped.
  // ReadKey stands left of the || so that a key is taken each time round: after an Esc, the other
  // order would skip the read and loop forever.
  bool esc = false;
  while (dos_.KeyPressed()) esc = dos_.ReadKey() == Dos::kEsc || esc;
  if (esc) Tell("[Esc] the title stops here.");
  return esc;
}

}  // namespace corvane
