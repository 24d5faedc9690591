// SPDX-License-Identifier: MIT
#include "platform/dos.h"

#include <algorithm>

#include "platform/conversions.h"
#include "platform/program_exit.h"
#include "platform/terminal_text.h"

namespace corvane {

void Dos::Write(std::string_view text) {
  // A termination noted before the write stops the program first: the console never shows a
  // character that the deck will not get.
  CheckTermination();
  if (DoConsoleIsTerminal()) {
    DoWrite(VisibleOnTerminal(text));
  } else {
    DoWrite(text);
  }
  CheckStops();
}

void Dos::WriteEcho(char ch, char on_deck) {
  const bool shown_otherwise = DoConsoleIsTerminal() && static_cast<uint8_t>(ch) >= 0x80;
  Write(std::string_view(shown_otherwise ? &on_deck : &ch, 1));
}

void Dos::WriteNumber(int64_t value, int width) {
  const std::string digits = NumberToText(value);
  const size_t pad =
      width > 0 ? std::max<size_t>(static_cast<size_t>(width), digits.size()) - digits.size() : 0;
  Write(std::string(pad, ' ') + digits);
}

bool Dos::KeyPressed() {
  CheckTermination();
  return DoKeyPressed();
}

uint8_t Dos::ReadKey() {
  CheckStops();
  const uint8_t key = DoReadKey();
  CheckStops();
  return key;
}

void Dos::Delay(uint16_t ms) {
  CheckStops();
  if (ms != 0) DoDelay(ms);
  CheckStops();
}

void Dos::Stop(int exit_code) {
  throw ProgramStop{exit_code};
}

std::string Dos::ParamStr(int index) const {
  if (index < 1 || index > ParamCount()) return {};
  return args_[static_cast<size_t>(index - 1)];
}

/// The platform's source, read as the program's other calls go: a Ctrl-Break or a termination
/// noted before a read stops the program there, and a read that a signal interrupted is made
/// again after that check.
class Dos::CheckedSource final : public ByteSource {
 public:
  CheckedSource(Dos& dos, std::unique_ptr<ByteSource> source)
      : dos_(dos), source_(std::move(source)) {}

  long Read(uint8_t* buffer, size_t size) override {
    for (;;) {
      dos_.CheckStops();
      const long n = source_->Read(buffer, size);
      if (n != kInterrupted) return n;
    }
  }

 private:
  Dos& dos_;
  std::unique_ptr<ByteSource> source_;
};

std::unique_ptr<TextFile> Dos::OpenText(const std::string& name) {
  auto source = DoOpen(name);
  if (!source) return nullptr;
  return std::make_unique<TextFile>(std::make_unique<CheckedSource>(*this, std::move(source)));
}

std::unique_ptr<TextFile> Dos::OpenTextIgnoringCase(const std::string& name, std::string* opened,
                                                    std::string* unreadable) {
  if (opened) *opened = name;
  if (unreadable) unreadable->clear();
  const auto note_problem = [&](const std::string& tried) {
    if (unreadable && unreadable->empty() && !OpenProblem(tried).empty()) *unreadable = tried;
  };
  if (auto exact = OpenText(name)) return exact;
  note_problem(name);
  std::vector<std::string> names = DoListDirectory();
  std::sort(names.begin(), names.end());
  const std::string wanted = UpCase(name);
  for (const std::string& candidate : names) {
    if (candidate == name || UpCase(candidate) != wanted) continue;
    if (auto file = OpenText(candidate)) {
      if (opened) *opened = candidate;
      return file;
    }
    note_problem(candidate);
  }
  return nullptr;
}

void Dos::CheckStops() {
  if (TakeBreak()) HandleBreak();
  CheckTermination();
}

void Dos::CheckTermination() {
  PauseIfAsked();
  if (const int signal_number = TakeTermination()) Stop(kSignalExitBase + signal_number);
}

void Dos::HandleBreak() {
  while (DoKeyPressed()) DoReadKey();
  DoWrite("^C\n");
  Stop(kBreakExitCode);
}

}  // namespace corvane
