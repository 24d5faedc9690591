// SPDX-License-Identifier: MIT
#include "remote/code_guard.h"

#include "remote/code_player.h"
#include "remote/line_judge.h"

namespace corvane {
namespace {

constexpr MachineTime kUnit = CodePlayer::SampleDivisor * kUnitsPerCycle;
/// The longest rest after a frame's last mark after which the next frame still continues the
/// press.
constexpr MachineTime kLongestPressGap = kPressGapQuarters * kRepeatGapUnits * kUnit / 4;

}  // namespace

CodeGuard::CodeGuard(std::string_view bits) {
  std::vector<int> marks{kStartMarkUnits};
  for (const char bit : bits) marks.push_back(bit == '0' ? kZeroMarkUnits : kOneMarkUnits);
  const auto add = [this](int sample, Kind kind, int frame, int units) {
    const MachineTime margin = StrictestMargin(units);
    edges_.push_back({static_cast<uint16_t>(sample), kind, static_cast<uint8_t>(frame),
                      units * kUnit - margin, units * kUnit + margin});
  };
  int sample = 0;
  for (int f = 0; f < kFrameRepetitions; ++f) {
    for (size_t m = 0; m < marks.size(); ++m) {
      if (m == 0 && f == 0) {
        edges_.push_back({0, Kind::kFirst, 0, 0, 0});
      } else if (m == 0) {
        edges_.push_back({static_cast<uint16_t>(sample), Kind::kNextFrame, static_cast<uint8_t>(f),
                          0, kLongestPressGap});
      } else {
        add(sample, Kind::kInFrame, f, kSpaceUnits);
      }
      sample += marks[m];
      add(sample, m + 1 == marks.size() ? Kind::kLastMark : Kind::kInFrame, f, marks[m]);
      sample += kSpaceUnits;
    }
    rests_[f] = static_cast<uint16_t>(sample - kSpaceUnits);
    sample += kGapUnits;
  }
  changes_per_frame_ = 2 * marks.size();
}

void CodeGuard::Begin() {
  next_ = 0;
  last_ = 0;
  clean_frames_ = 0;
}

uint16_t CodeGuard::Changed(uint16_t sample, MachineTime t) {
  if (next_ >= edges_.size() || edges_[next_].sample != sample) return sample + 1;
  const Edge& edge = edges_[next_++];
  const MachineTime length = t - last_;
  last_ = t;
  const bool within = length >= edge.shortest && length <= edge.longest;
  switch (edge.kind) {
    case Kind::kFirst:
      break;
    case Kind::kNextFrame:
      if (!within && pressed()) return SkipCode();
      if (!within) clean_frames_ = 0;  // no longer one press with the frames before
      break;
    case Kind::kInFrame:
      if (within) break;
      return pressed() ? SkipCode() : SkipFrame(edge.frame);
    case Kind::kLastMark:
      // Every piece before it was within its margin, or the frame would have been skipped.
      if (within) {
        ++clean_frames_;
        break;
      }
      if (pressed()) return SkipCode();
      clean_frames_ = 0;
      break;
  }
  return static_cast<uint16_t>(sample + 1);
}

uint16_t CodeGuard::SkipFrame(int frame) {
  if (frame + 1 >= kFrameRepetitions) return SkipCode();
  clean_frames_ = 0;
  next_ = (frame + 1) * changes_per_frame_;
  return rests_[frame];
}

uint16_t CodeGuard::SkipCode() {
  next_ = edges_.size();
  return rests_.back();
}

}  // namespace corvane
