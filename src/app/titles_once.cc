// SPDX-License-Identifier: MIT
#include "app/titles_once.h"

#include <sys/stat.h>

namespace corvane {
namespace {

/// Whether `name` is a file that a second open reads again from its start.
bool ReadsAgain(const std::string& name) {
  struct stat st {};
  return name != kStandardInput && ::stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

TitlesOnce::TitlesOnce(const std::vector<std::string>& args) {
  if (args.size() != 1 || ReadsAgain(args[0])) return;
  name_ = args[0];
  const std::unique_ptr<ByteSource> source = OpenFileSource(name_);
  if (!source) return;
  std::string bytes;
  uint8_t buffer[65536];
  for (;;) {
    const long n = source->Read(buffer, sizeof buffer);
    if (n == ByteSource::kInterrupted) continue;
    if (n < 0) return;  // each run meets the error itself
    if (n == 0) break;
    bytes.append(reinterpret_cast<const char*>(buffer), static_cast<size_t>(n));
  }
  bytes_ = std::move(bytes);
}

std::unique_ptr<ByteSource> TitlesOnce::Open(const std::string& name) {
  if (bytes_ && name == name_) return MemorySource(*bytes_);
  return disk_.Open(name);
}

std::vector<std::string> TitlesOnce::ListDirectory() {
  return disk_.ListDirectory();
}

}  // namespace corvane
