#include "platform/dos.h"

#include <algorithm>

#include "platform/conversions.h"
#include "platform/program_exit.h"

namespace corvane {

void Dos::Write(std::string_view text) {
  DoWrite(text);
  if (TakeBreak()) HandleBreak();
}

void Dos::WriteNumber(int64_t value, int width) {
  const std::string digits = NumberToText(value);
  const size_t pad =
      width > 0 ? std::max<size_t>(static_cast<size_t>(width), digits.size()) - digits.size() : 0;
  Write(std::string(pad, ' ') + digits);
}

uint8_t Dos::ReadKey() {
  if (TakeBreak()) HandleBreak();
  return DoReadKey();
}

void Dos::Stop(int exit_code) {
  throw ProgramStop{exit_code};
}

std::string Dos::ParamStr(int index) const {
  if (index < 1 || index > ParamCount()) return {};
  return args_[static_cast<size_t>(index - 1)];
}

std::unique_ptr<TextFile> Dos::OpenText(const std::string& name) {
  auto source = DoOpen(name);
  if (!source) return nullptr;
  return std::make_unique<TextFile>(std::move(source));
}

void Dos::HandleBreak() {
  while (DoKeyPressed()) DoReadKey();
  DoWrite("^C\n");
  Stop(kBreakExitCode);
}

}  // namespace corvane
