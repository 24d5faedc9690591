// SPDX-License-Identifier: MIT
#include "app/progress.h"

#include <cstdio>
#include <string>

#include "platform/program_voice.h"

namespace corvane {
namespace {

constexpr const char* kSaveTitle = "\x1b[22;2t";
constexpr const char* kRestoreTitle = "\x1b[23;2t";

}  // namespace

std::string MinutesAndSeconds(MachineTime time) {
  const int64_t ns = ToNanoseconds(time);
  const long long seconds = (ns + 999'999'999) / 1'000'000'000;
  char text[32];
  std::snprintf(text, sizeof text, "%lld:%02lld", seconds / 60, seconds % 60);
  return text;
}

Progress::Progress(std::ostream& terminal, const Preview& preview)
    : terminal_(terminal), preview_(preview) {}

void Progress::OnTitleStart(const RunTitle&) {
  if (started_ == 0) terminal_ << kSaveTitle;
  const std::string where = "title " + std::to_string(started_ + 1) + " of " +
                            std::to_string(preview_.run.sent_titles.size()) + ", " +
                            MinutesAndSeconds(preview_.LeftAtTitle(started_)) + " left";
  terminal_ << "\x1b]2;" << kCorvane.Message(where) << "\x07" << std::flush;
  ++started_;
}

void Progress::OnRunEnd(const RunEnd&) {
  if (started_ > 0) terminal_ << kRestoreTitle << std::flush;
}

}  // namespace corvane
