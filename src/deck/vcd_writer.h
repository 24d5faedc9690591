// SPDX-License-Identifier: MIT
#pragma once

#include <ostream>
#include <string>

#include "platform/pc/pc_core.h"

namespace corvane::deck {

/// Writes the parallel port over simulated time as a Value Change Dump for waveform viewers, with
/// two variables, from time 0 at a timescale of 1 us (times rounded down; a logic analyser's
/// import then samples at 1 MHz, fine enough for a 600 us unit and small enough to load a whole
/// disc):
/// - `data`, 8 bits: the data register, starting at 0x00;
/// - `ir`, 1 bit: the deck's remote-control input as an infrared receiver hands it on, low while a
///   mark arrives (any data line high) and high otherwise, the polarity SIRC decoders take by
///   default.
/// Only changes are written; every write is passed on to `next`, so the writer can sit in front of
/// the virtual deck on the same port.
class VcdWriter final : public PortDevice {
 public:
  /// What the file's header says about itself: when it was written and by which program.
  struct Header {
    std::string date;
    std::string version;
  };

  VcdWriter(std::ostream& out, const Header& header, PortDevice* next = nullptr);

  void Write(uint16_t port, uint8_t value, MachineTime when) override;
  /// Writes a last time stamp, so that viewers show the final level up to `when`.
  void Finish(MachineTime when);

 private:
  void Stamp(MachineTime when);

  std::ostream& out_;
  PortDevice* next_;
  uint8_t value_ = 0;
  int64_t stamped_us_ = 0;
};

}  // namespace corvane::deck
