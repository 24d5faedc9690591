// SPDX-License-Identifier: MIT
#include "deck/vcd_writer.h"

#include <bitset>

namespace corvane::deck {
namespace {

/// The `ir` level for a data register value: low while any line is high.
char InputLevel(uint8_t value) {
  return value != 0 ? '0' : '1';
}

}  // namespace

VcdWriter::VcdWriter(std::ostream& out, const Header& header, PortDevice* next)
    : out_(out), next_(next) {
  out_ << "$date\n  " << header.date << "\n$end\n"
       << "$version\n  " << header.version << "\n$end\n"
       << "$timescale 1 us $end\n"
          "$scope module port $end\n"
          "$var wire 8 ! data $end\n"
          "$var wire 1 \" ir $end\n"
          "$upscope $end\n"
          "$enddefinitions $end\n"
          "#0\n"
          "$dumpvars\n"
          "b00000000 !\n"
       << InputLevel(0) << "\"\n"
       << "$end\n";
}

void VcdWriter::Write(uint16_t port, uint8_t value, MachineTime when) {
  if (value != value_) {
    const bool input_changes = InputLevel(value) != InputLevel(value_);
    value_ = value;
    Stamp(when);
    out_ << 'b' << std::bitset<8>(value) << " !\n";
    if (input_changes) out_ << InputLevel(value) << "\"\n";
  }
  if (next_) next_->Write(port, value, when);
}

void VcdWriter::Finish(MachineTime when) {
  Stamp(when);
  out_.flush();
}

void VcdWriter::Stamp(MachineTime when) {
  const int64_t us = ToNanoseconds(when) / 1000;
  if (us == stamped_us_) return;
  stamped_us_ = us;
  out_ << '#' << us << '\n';
}

}  // namespace corvane::deck
