// SPDX-License-Identifier: MIT
#include "remote/line_judge.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <optional>

#include "remote/code_player.h"
#include "remote/key_codes.h"
#include "remote/press_model.h"

namespace corvane {
namespace {

/// One unit: a tick of the player.
constexpr MachineTime kUnit = CodePlayer::SampleDivisor * kUnitsPerCycle;
/// A space longer than this ends a frame: longer than any piece inside one, far short of a gap.
constexpr int kFrameEndUnits = 6;
/// The bit counts a SIRC receiver takes.
constexpr size_t kFrameBits[] = {12, 15, 20};
/// A deck key's frame: 7 command bits, then the deck's address.
constexpr size_t kCommandBits = 7;
constexpr std::string_view kDeckAddressBits = "11110";
constexpr size_t kKeyboardCharBits = 8;

constexpr ReceiverTolerance kReceivers[] = {
    {"half-unit", kUnit / 2, 0},
    {"quarter", 0, 25},
    {"lenient", 0, 30},
};

bool ReceivableLength(size_t bits) {
  return std::find(std::begin(kFrameBits), std::end(kFrameBits), bits) != std::end(kFrameBits);
}

// For one unit the margins are 0.5, 0.25 and 0.3 units in table order; for a four-unit start mark
// they are 0.5, 1 and 1.2. Multiplying before dividing keeps the whole-number division from losing
// the fraction early.
MachineTime Margin(const ReceiverTolerance& r, int units) {
  const MachineTime nominal = units * kUnit;
  return r.absolute > 0 ? r.absolute : nominal * r.percent / 100;
}

bool Accepts(const ReceiverTolerance& r, MachineTime length, int units) {
  return std::llabs(length - units * kUnit) <= Margin(r, units);
}

/// A frame one receiver read: the code, the sent frame its start mark belongs to, and when it
/// began and its last mark ended.
struct Read {
  std::string bits;
  int frame;
  MachineTime start;
  MachineTime end;
};

/// A receiver that reads a line, piece by piece, as one enum of states and one switch: anything
/// unexpected drops the frame in hand.
class FrameReader {
 public:
  // Keeps a reference to the tolerance and a view of the frame numbers, so both must outlive the
  // reader.
  FrameReader(const ReceiverTolerance& tolerance, std::span<const int> frame_of_change,
              int last_frame)
      : r_(tolerance), frame_of_change_(frame_of_change), last_frame_(last_frame) {}

  /// The piece from change `i` to the next (a mark when `i` is even) lasted `length`.
  void Piece(size_t i, MachineTime begin, MachineTime length) {
    // Levels alternate and the first change begins a mark, so the parity of the index tells marks
    // from spaces.
    const bool mark = i % 2 == 0;
    switch (state_) {
      case State::kIdle:
      case State::kStartSpace:
      case State::kBitSpace:
        if (mark) {
          StartIfHeader(i, begin, length);
        } else {
          Space(length);
        }
        return;
      case State::kBitMark:
        if (!mark) return;
        // The half-unit receiver accepts a 1.5-unit mark as either bit and BetterOne settles it;
        // the tie goes to '0'. The quarter receiver allows a one-unit mark only 0.25 units, so it
        // reads the same mark as '1'.
        if (Accepts(r_, length, kZeroMarkUnits) && !BetterOne(length)) {
          bits_ += '0';
        } else if (Accepts(r_, length, kOneMarkUnits)) {
          bits_ += '1';
        } else {
          // Too long or too short for a bit: the frame in hand is lost, but the mark may itself
          // begin a new one.
          StartIfHeader(i, begin, length);
          return;
        }
        end_ = begin + length;
        state_ = State::kBitSpace;
        return;
    }
  }

  const std::vector<Read>& reads() const { return reads_; }

 private:
  enum class State { kIdle, kStartSpace, kBitMark, kBitSpace };

  bool BetterOne(MachineTime length) const {
    return Accepts(r_, length, kOneMarkUnits) &&
           std::llabs(length - kOneMarkUnits * kUnit) < std::llabs(length - kZeroMarkUnits * kUnit);
  }

  void StartIfHeader(size_t i, MachineTime begin, MachineTime length) {
    state_ = State::kIdle;
    if (!Accepts(r_, length, kStartMarkUnits)) return;
    state_ = State::kStartSpace;
    bits_.clear();
    frame_ = i < frame_of_change_.size() ? frame_of_change_[i] : last_frame_;
    start_ = begin;
  }

  void Space(MachineTime length) {
    const bool bit_space = Accepts(r_, length, kSpaceUnits);
    if (state_ == State::kStartSpace) {
      state_ = bit_space ? State::kBitMark : State::kIdle;
    } else if (state_ == State::kBitSpace) {
      if (bit_space) {
        state_ = State::kBitMark;
        return;
      }
      // The rest after the last mark is what completes a frame. A space between the bit space and
      // this limit, say 3 units, discards the bits, as does a bit count other than 12, 15 or 20.
      if (length > kFrameEndUnits * kUnit && ReceivableLength(bits_.size())) {
        reads_.push_back({bits_, frame_, start_, end_});
      }
      state_ = State::kIdle;
    }
  }

  const ReceiverTolerance& r_;
  std::span<const int> frame_of_change_;
  int last_frame_;
  State state_ = State::kIdle;
  std::string bits_;
  int frame_ = 0;
  MachineTime start_ = 0;
  MachineTime end_ = 0;
  std::vector<Read> reads_;
};

/// The sent frame each level change belongs to.
std::vector<int> FrameOfChange(std::string_view bits, std::span<const PlayedChange> changes,
                               int frames) {
  const int samples = FrameSamples(bits);
  std::vector<int> frame;
  for (const PlayedChange& change : changes) {
    // StopCode takes 78 samples a frame, so sample 80 belongs to frame 1. The limit keeps the
    // result from going past the last frame.
    frame.push_back(std::min(change.sample / samples, frames - 1));
  }
  return frame;
}

/// The reads one receiver makes of the whole play; the line rests after the last change.
/// Reads of a frame that no deck takes, unless it is the code sent, are left out.
std::vector<Read> ReadPlay(const ReceiverTolerance& r, std::string_view bits,
                           std::span<const PlayedChange> changes,
                           std::span<const int> frame_of_change, int frames) {
  FrameReader reader(r, frame_of_change, frames - 1);
  for (size_t i = 0; i < changes.size(); ++i) {
    // The last piece has no next change and counts as endless: a closing space then completes the
    // frame in hand, while a mark that never ends fits no bit.
    const MachineTime length = i + 1 < changes.size() ? changes[i + 1].time - changes[i].time
                                                      : std::numeric_limits<MachineTime>::max() / 2;
    reader.Piece(i, changes[i].time, length);
  }
  std::vector<Read> reads;
  for (const Read& read : reader.reads()) {
    if (read.bits == bits || DeckTakes(read.bits)) reads.push_back(read);
  }
  return reads;
}

/// The presses a receiver takes from its reads, in order. A read that continues no press begins
/// a run of reads of its key; the run makes one press once it holds `press.frames` reads.
std::vector<std::string> Presses(const std::vector<Read>& reads, const PressModel& press) {
  std::vector<std::string> presses;
  const Read* previous = nullptr;
  int run = 0;
  for (const Read& read : reads) {
    // The rest is counted from the last mark of the read before, whichever code that was, so
    // another code in between also breaks the run.
    const bool continues = previous && previous->bits == read.bits &&
                           read.start - previous->end <= press.gap_units * kUnit;
    run = continues ? run + 1 : 1;
    // Equality, not "at least", keeps a long run to one press: with `press.frames` at 2, a run of
    // three reads adds a press at the second and nothing at the third.
    if (run == press.frames) presses.push_back(read.bits);
    previous = &read;
  }
  return presses;
}

// Clean takes exactly one right read and no wrong one from each receiver; unreadable means that
// none of them read anything. What lies between is doubtful, such as one receiver reading the code
// and two reading nothing.
FrameVerdict JudgeFrame(int frame, std::string_view bits, std::span<const int> frame_of_change,
                        const std::vector<std::vector<Read>>& reads) {
  if (std::find(frame_of_change.begin(), frame_of_change.end(), frame) == frame_of_change.end()) {
    return FrameVerdict::kNotSent;
  }
  bool all_clean = true;
  bool none_read = true;
  for (const std::vector<Read>& by_receiver : reads) {
    int right = 0;
    int wrong = 0;
    for (const Read& read : by_receiver) {
      if (read.frame != frame) continue;
      ++(read.bits == bits ? right : wrong);
    }
    all_clean = all_clean && right == 1 && wrong == 0;
    none_read = none_read && right == 0 && wrong == 0;
  }
  if (all_clean) return FrameVerdict::kClean;
  return none_read ? FrameVerdict::kUnreadable : FrameVerdict::kDoubtful;
}

MachineTime WorstStretch(std::span<const PlayedChange> changes) {
  MachineTime worst = 0;
  for (size_t i = 0; i + 1 < changes.size(); ++i) {
    // A mark from write 0 to write 4 is meant to last 4 units; if it took 5, the stretch is 1
    // unit. Pieces that came out short never take the result below 0.
    const MachineTime meant = (changes[i + 1].write - changes[i].write) * kUnit;
    worst = std::max(worst, changes[i + 1].time - changes[i].time - meant);
  }
  return worst;
}

// Runs once per receiver on the same `judgement`. The flags are only ever set, so one receiver's
// doubt stands whatever the others take.
void JudgePresses(std::string_view bits, const std::vector<std::string>& presses,
                  CodeJudgement& judgement) {
  const auto right = std::count(presses.begin(), presses.end(), bits);
  if (right == 0) judgement.may_miss = true;
  if (right > 1) judgement.may_repeat = true;
  for (const std::string& press : presses) {
    if (press != bits && std::find(judgement.other_codes.begin(), judgement.other_codes.end(),
                                   press) == judgement.other_codes.end()) {
      judgement.other_codes.push_back(press);
    }
  }
}

}  // namespace

bool IsJudged(std::string_view bits) {
  return ReceivableLength(bits.size());
}

bool DeckTakes(std::string_view bits) {
  // The length is checked first, which keeps `substr` in range. 7 + 5 bits make a deck frame and 8
  // + 12 a keyboard frame; 15 bits match neither.
  if (bits.size() == kCommandBits + kDeckAddressBits.size()) {
    return bits.substr(kCommandBits) == kDeckAddressBits;
  }
  return bits.size() == kKeyboardCharBits + KeybCodeSuffix.size() &&
         bits.substr(kKeyboardCharBits) == KeybCodeSuffix;
}

// The strictest receiver depends on the piece: one unit gets 0.25 units from the quarter receiver,
// four units get 0.5 from the half-unit one.
MachineTime StrictestMargin(int units) {
  MachineTime margin = std::numeric_limits<MachineTime>::max();
  for (const ReceiverTolerance& r : kReceivers) margin = std::min(margin, Margin(r, units));
  return margin;
}

// Has to match what the frame builder sends, since FrameOfChange divides by it. StopCode has six
// zeros and six ones: 48 + 6 * 2 + 6 * 3 = 78.
int FrameSamples(std::string_view bits) {
  int samples = kStartMarkUnits + kSpaceUnits + kGapUnits;
  for (const char bit : bits)
    samples += (bit == '0' ? kZeroMarkUnits : kOneMarkUnits) + kSpaceUnits;
  return samples;
}

std::vector<PlayedChange> WholePlay(std::string_view bits, std::span<const MachineTime> times,
                                    int frames) {
  std::vector<PlayedChange> changes;
  int sample = 0;
  const auto change = [&](int units) {
    if (changes.size() < times.size()) {
      // One sample per tick makes the write number equal to the sample number.
      changes.push_back(
          {times[changes.size()], static_cast<uint16_t>(sample), static_cast<uint16_t>(sample)});
    }
    sample += units;
  };
  for (int f = 0; f < frames; ++f) {
    change(kStartMarkUnits);
    change(kSpaceUnits);
    for (size_t b = 0; b < bits.size(); ++b) {
      change(bits[b] == '0' ? kZeroMarkUnits : kOneMarkUnits);
      // The last bit's space and the gap are one piece of 44 units, as the level does not change
      // between them. For "0" the changes fall on samples 0, 4, 5 and 6, and the next frame starts
      // at 50.
      change(kSpaceUnits + (b + 1 == bits.size() ? kGapUnits : 0));
    }
  }
  return changes;
}

std::span<const ReceiverTolerance> JudgingReceivers() {
  return kReceivers;
}

CodeJudgement JudgeCode(std::string_view code, std::span<const PlayedChange> changes, int frames,
                        PressModel press) {
  frames = std::clamp(frames, 1, kMaxFrameRepetitions);
  std::string bits;
  // Reads hold only '0' and '1', so the code is brought to the same form before comparing: "1x0 "
  // becomes "1101".
  for (const char c : code.substr(0, std::min(code.size(), kMaxCodeLength))) {
    bits += c == '0' ? '0' : '1';
  }
  const std::vector<int> frame_of_change = FrameOfChange(bits, changes, frames);
  std::vector<std::vector<Read>> reads;
  for (const ReceiverTolerance& r : kReceivers)
    reads.push_back(ReadPlay(r, bits, changes, frame_of_change, frames));

  CodeJudgement judgement;
  judgement.worst_stretch = WorstStretch(changes);
  for (int f = 0; f < frames; ++f) {
    judgement.frames.push_back(JudgeFrame(f, bits, frame_of_change, reads));
  }
  std::vector<std::vector<std::string>> presses;
  bool any_press = false;
  for (const std::vector<Read>& by_receiver : reads) {
    presses.push_back(Presses(by_receiver, press));
    any_press = any_press || !presses.back().empty();
  }
  // The early return leaves `may_miss` false for a lost code, so the flags mean something only
  // after a look at the verdict.
  if (!any_press) {
    judgement.verdict = CodeJudgement::Verdict::kLost;
    return judgement;
  }
  for (const std::vector<std::string>& by_receiver : presses)
    JudgePresses(bits, by_receiver, judgement);
  const bool doubt = judgement.may_miss || judgement.may_repeat || !judgement.other_codes.empty();
  judgement.verdict = doubt ? CodeJudgement::Verdict::kDoubtful : CodeJudgement::Verdict::kRead;
  return judgement;
}

}  // namespace corvane
