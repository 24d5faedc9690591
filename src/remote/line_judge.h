// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine_time.h"
#include "remote/frame_builder.h"

namespace corvane {

/// How much a receiver lets each mark and space of a frame differ from its nominal length:
/// `absolute` machine time, or else `percent` of the nominal length.
struct ReceiverTolerance {
  const char* name;
  MachineTime absolute = 0;
  int percent = 0;
};

/// The receivers a code is judged by, strictest first at the short pieces. A deck's own receiver
/// is somewhere among decoders like these; which one, nobody can ask it.
/// - "half-unit": each piece within half a unit of its length, as the kernel's SIRC decoder
///   takes them (tight on the start mark, loose on the one-unit pieces);
/// - "quarter": within a quarter of its length, the margin a deck takes a piece within;
/// - "lenient": within 30 %, as the most lenient decoders in use.
std::span<const ReceiverTolerance> JudgingReceivers();

/// One of the three frames of a code, as the receivers read it.
enum class FrameVerdict {
  kClean,       ///< every receiver reads the code sent, and nothing else
  kDoubtful,    ///< some receiver may read nothing, or another code
  kUnreadable,  ///< no receiver reads any code from it
};

/// What the line did to one play of a code, judged from the measured level changes.
struct CodeJudgement {
  enum class Verdict {
    kRead,      ///< every receiver takes exactly one press of the code sent
    kDoubtful,  ///< some receiver may take nothing, another key, or the key twice
    kLost,      ///< no frame is read at all: the deck got nothing
  };
  Verdict verdict = Verdict::kRead;
  std::array<FrameVerdict, kFrameRepetitions> frames{};
  /// Doubtful: other codes some receiver may take (in the order first read).
  std::vector<std::string> other_codes;
  /// Doubtful: some receiver takes no press of the code sent.
  bool may_miss = false;
  /// Doubtful: some receiver takes the code sent as two presses or more.
  bool may_repeat = false;
  /// The most any mark or space lasted beyond its length: the stall that did the damage.
  MachineTime worst_stretch = 0;
};

/// Whether a receiver can read `bits` at all: SIRC receivers take codes of 12, 15 and 20 bits,
/// so no other is judged.
bool IsJudged(std::string_view bits);

/// Judges one play of `bits` (the code's characters, '0' a zero bit, any other a one bit, as the
/// frame builder sends them) from `changes`, the times at which the line's level changed, in
/// order, starting from a space: the first change begins the first start mark. Each frame is
/// read by every receiver of JudgingReceivers as a receiver reads a line (continuously, a start
/// mark anywhere restarting it); frames of the same code whose gap is more than 1.25 repeat gaps
/// are taken as a new press, as a deck does. Pure.
CodeJudgement JudgeCode(std::string_view bits, std::span<const MachineTime> changes);

}  // namespace corvane
