// SPDX-License-Identifier: MIT
#include "app/sim_vcd.h"

#include <ctime>

namespace corvane {
namespace {

/// The header of a waveform written now: the date in UTC and this program's version.
deck::VcdWriter::Header HeaderNow() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char date[64];
  std::strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S UTC", &utc);
  return {date, "corvane-sim " CORVANE_VERSION};
}

}  // namespace

PortDevice& VcdWatch::Attach(PortDevice& deck) {
  writer_ = std::make_unique<deck::VcdWriter>(out_, HeaderNow(), &deck);
  return *writer_;
}

void VcdWatch::Finish(MachineTime end) {
  if (writer_) writer_->Finish(end);
}

}  // namespace corvane
