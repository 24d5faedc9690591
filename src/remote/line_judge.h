// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine_time.h"
#include "remote/frame_builder.h"
#include "remote/press_model.h"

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

/// One of the frames of a code, as the receivers read it.
enum class FrameVerdict {
  kClean,       ///< every receiver reads the code sent, and nothing else
  kDoubtful,    ///< some receiver may read nothing, or another code
  kUnreadable,  ///< no receiver reads any code from it
  kNotSent,     ///< the player ended the code before this frame
};

/// One level change of a play: when the platform measured it, the sample of the code's sequence
/// that made it (counting from 0), and the write of the play it came with (the player's writes,
/// one per tick handled, counting from 0). A stall merges ticks, so the writes between two
/// changes, not their samples, say how long the piece between them was meant to last; a player
/// that ends a frame early writes a space with the same write and sample as the mark it ends.
struct PlayedChange {
  MachineTime time = 0;
  uint16_t sample = 0;
  uint16_t write = 0;

  friend bool operator==(const PlayedChange&, const PlayedChange&) = default;
};

/// What the line did to one play of a code, judged from the measured level changes.
struct CodeJudgement {
  enum class Verdict {
    kRead,      ///< every receiver takes exactly one press of the code sent
    kDoubtful,  ///< some receiver may take nothing, another key, or the key twice
    kLost,      ///< no receiver takes a press of anything: the deck got nothing
  };
  Verdict verdict = Verdict::kRead;
  /// One verdict for each frame the code was to go out with.
  std::vector<FrameVerdict> frames;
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

/// Whether a deck takes a frame of `bits` for one of its keys: a 12-bit frame of its address, or
/// a 20-bit frame that ends in the keyboard tail. Any other frame is another device's.
bool DeckTakes(std::string_view bits);

/// The smallest tolerance that any of JudgingReceivers gives a piece of `units` units: a piece
/// that lasts its length within it is read alike by all of them.
MachineTime StrictestMargin(int units);

/// Samples in one frame of `bits`, its rest after the last mark included.
int FrameSamples(std::string_view bits);

/// The changes of a play of `bits` with `frames` frames that went out whole and one sample per
/// tick, from their times alone, in order: for a line recorded elsewhere. Times beyond the play's
/// changes are left out.
std::vector<PlayedChange> WholePlay(std::string_view bits, std::span<const MachineTime> times,
                                    int frames = kFrameRepetitions);

/// Judges one play of `bits` (the code's characters, '0' a zero bit, any other a one bit, as the
/// frame builder sends them) with `frames` frames from `changes`, the line's level changes, in
/// order, starting from a space: the first change begins the first start mark. Each frame is
/// read by every receiver of JudgingReceivers as a receiver reads a line (continuously, a start
/// mark anywhere restarting it, the line at rest after the last change); frames that no deck
/// takes are left out, and the reads become presses by the deck model of press_model.h, with
/// `press` the deck's numbers. Pure.
CodeJudgement JudgeCode(std::string_view bits, std::span<const PlayedChange> changes,
                        int frames = kFrameRepetitions, PressModel press = {});

}  // namespace corvane
