// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <ostream>

#include "app/sim_run.h"
#include "deck/vcd_writer.h"

namespace corvane {

/// corvane-sim's --vcd: the parallel port's data register over simulated time, as a Value Change
/// Dump in front of the virtual deck, its header dated now and naming this program's version.
class VcdWatch final : public PortWatch {
 public:
  explicit VcdWatch(std::ostream& out) : out_(out) {}

  PortDevice& Attach(PortDevice& deck) override;
  void Finish(MachineTime end) override;

 private:
  std::ostream& out_;
  std::unique_ptr<deck::VcdWriter> writer_;
};

}  // namespace corvane
