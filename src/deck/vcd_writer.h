#pragma once

#include <ostream>

#include "platform/pc/pc_core.h"

namespace corvane::deck {

/// Writes the parallel port's data register over simulated time as a Value Change Dump for
/// waveform viewers: one 8-bit variable `data`, timescale 1 ns, starting at 0x00 at time 0. Only
/// changes are written; every write is passed on to `next`, so the writer can sit in front of the
/// virtual deck on the same port.
class VcdWriter final : public PortDevice {
 public:
  explicit VcdWriter(std::ostream& out, PortDevice* next = nullptr);

  void Write(uint16_t port, uint8_t value, MachineTime when) override;
  /// Writes a last time stamp, so that viewers show the final level up to `when`.
  void Finish(MachineTime when);

 private:
  void Stamp(MachineTime when);

  std::ostream& out_;
  PortDevice* next_;
  uint8_t value_ = 0;
  int64_t stamped_ns_ = 0;
};

}  // namespace corvane::deck
