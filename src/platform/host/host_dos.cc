#include "platform/host/host_dos.h"

#include <cstdlib>

#include "platform/host/fd_output.h"
#include "platform/host/monotonic_clock.h"

namespace corvane {

HostDos::HostDos(std::vector<std::string> args, int input_fd, int output_fd, FileStore* files)
    : Dos(std::move(args)),
      output_fd_(output_fd),
      files_(files ? files : &disk_),
      keyboard_(input_fd) {}

void HostDos::DoWrite(std::string_view text) {
  // Nobody sees the titles any more: the program ends as if the closed pipe's signal had come.
  if (!WriteAll(output_fd_, text)) termination_.Note(SIGPIPE);
}

bool HostDos::DoKeyPressed() {
  return keyboard_.KeyPressed();
}

uint8_t HostDos::DoReadKey() {
  // A Ctrl-C during the wait ends it; the next console write then stops the program.
  return keyboard_.ReadKey([this] { return break_.pending() || termination_.pending(); });
}

void HostDos::DoDelay(uint16_t ms) {
  termination_.SleepUntil(MonotonicClock::AfterMilliseconds(ms));
}

bool HostDos::TakeBreak() {
  return break_.Take();
}

int HostDos::TakeTermination() {
  return termination_.Take();
}

std::unique_ptr<ByteSource> HostDos::DoOpen(const std::string& name) {
  return files_->Open(name);
}

std::vector<std::string> HostDos::DoListDirectory() {
  return files_->ListDirectory();
}

std::string HostDos::DoGetEnv(const std::string& name) const {
  const char* value = std::getenv(name.c_str());
  return value ? value : "";
}

}  // namespace corvane
