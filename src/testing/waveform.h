// SPDX-License-Identifier: MIT
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "deck/sirc_timing.h"
#include "platform/pc/pc_core.h"
#include "platform/sim/simulation.h"

namespace corvane::deck::test {

/// A level held for a number of units (fractions allowed, for stretched pieces).
struct Piece {
  bool mark;
  double units;
};

/// The pieces of one SIRC frame for `bits` ('0' and '1', in the order sent), gap included.
inline std::vector<Piece> FramePieces(std::string_view bits) {
  std::vector<Piece> pieces = {{true, 4}, {false, 1}};
  for (char bit : bits) {
    pieces.push_back({true, bit == '1' ? 2.0 : 1.0});
    pieces.push_back({false, 1});
  }
  pieces.push_back({false, 43});
  return pieces;
}

/// The bits of a byte, least significant first.
inline std::string BitsOf(unsigned value, int count) {
  std::string bits;
  for (int k = 0; k < count; ++k) bits += (value >> k) & 1 ? '1' : '0';
  return bits;
}

/// A deck key code: 7 command bits, then the address.
inline std::string CommandBits(unsigned command, unsigned address = 15) {
  return BitsOf(command, 7) + BitsOf(address, 5);
}

/// A keyboard code: the character's 8 bits, then the fixed tail.
inline std::string KeyboardBits(uint8_t ch) {
  return BitsOf(ch, 8) + "101110000110";
}

/// Port writes as the timed player makes them: one write per unit, at the start of each unit,
/// from a given start time; time between transmissions passes without writes.
class Waveform {
 public:
  explicit Waveform(MachineTime start = Ms(10)) : now_(start) {}

  Waveform& Pieces(const std::vector<Piece>& pieces) {
    for (const Piece& piece : pieces) Hold(piece);
    return *this;
  }
  /// A whole transmission: the frame `frames` times in a row.
  Waveform& Code(std::string_view bits, int frames = 3) {
    for (int k = 0; k < frames; ++k) Pieces(FramePieces(bits));
    return *this;
  }
  /// Codes with `pause_ms` of rest before each, as the program's command delay puts them.
  Waveform& Codes(const std::vector<std::string>& codes, int pause_ms = 65) {
    for (const std::string& bits : codes) Pause(pause_ms).Code(bits);
    return *this;
  }
  Waveform& Pause(int ms) {
    now_ += Ms(ms);
    return *this;
  }

  void PlayInto(PortDevice& device, uint16_t port = 0x378) const {
    for (const PortWrite& w : writes_) device.Write(port, w.value, w.time);
  }
  const std::vector<PortWrite>& writes() const { return writes_; }
  MachineTime now() const { return now_; }

 private:
  void Hold(const Piece& piece) {
    const MachineTime end = now_ + std::llround(piece.units * kSircUnit);
    for (MachineTime t = now_; t < end; t += kSircUnit) {
      writes_.push_back({t, 0x378, piece.mark ? uint8_t{0xFF} : uint8_t{0x00}});
    }
    now_ = end;
  }

  MachineTime now_;
  std::vector<PortWrite> writes_;
};

}  // namespace corvane::deck::test
