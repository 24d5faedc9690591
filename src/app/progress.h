// SPDX-License-Identifier: MIT
#pragma once

#include <ostream>

#include "app/preview.h"
#include "driver/run_observer.h"

namespace corvane {

/// Where a run stands, in the terminal's title, which no console line is cut by: "corvane: title
/// 3 of 12, 0:42 left", set as each title starts, the time left taken from the preview's
/// schedule. The terminal's own title is saved on its title stack at the first title and put
/// back at the end (a terminal without the stack keeps the last one shown).
class Progress final : public RunObserver {
 public:
  Progress(std::ostream& terminal, const Preview& preview);

  void OnTitleStart(const RunTitle& title) override;
  void OnRunEnd(const RunEnd& end) override;

 private:
  std::ostream& terminal_;
  const Preview& preview_;
  size_t started_ = 0;
};

/// "m:ss", the seconds rounded up.
std::string MinutesAndSeconds(MachineTime time);

}  // namespace corvane
