#include "deck/vcd_writer.h"

#include <bitset>

namespace corvane::deck {

VcdWriter::VcdWriter(std::ostream& out, PortDevice* next) : out_(out), next_(next) {
  out_ << "$timescale 1 ns $end\n"
          "$scope module port $end\n"
          "$var wire 8 ! data $end\n"
          "$upscope $end\n"
          "$enddefinitions $end\n"
          "#0\n"
          "$dumpvars\n"
          "b00000000 !\n"
          "$end\n";
}

void VcdWriter::Write(uint16_t port, uint8_t value, MachineTime when) {
  if (value != value_) {
    value_ = value;
    Stamp(when);
    out_ << 'b' << std::bitset<8>(value) << " !\n";
  }
  if (next_) next_->Write(port, value, when);
}

void VcdWriter::Finish(MachineTime when) {
  Stamp(when);
  out_.flush();
}

void VcdWriter::Stamp(MachineTime when) {
  const int64_t ns = ToNanoseconds(when);
  if (ns == stamped_ns_) return;
  stamped_ns_ = ns;
  out_ << '#' << ns << '\n';
}

}  // namespace corvane::deck
