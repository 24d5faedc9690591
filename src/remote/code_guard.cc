// SPDX-License-Identifier: MIT
#include "remote/code_guard.h"

#include <algorithm>

#include "remote/code_player.h"
#include "remote/line_judge.h"

namespace corvane {
namespace {

constexpr MachineTime kUnit = CodePlayer::SampleDivisor * kUnitsPerCycle;

}  // namespace

CodeGuard::CodeGuard(std::string_view bits, int frames, PressModel press)
    : press_(press), frames_(std::clamp(frames, 1, kMaxFrameRepetitions)) {
  // The longest rest after a frame's last mark after which the next frame still continues the
  // press.
  const MachineTime longest_gap = press_.gap_units * kUnit;
  std::vector<int> marks{kStartMarkUnits};
  for (const char bit : bits) marks.push_back(bit == '0' ? kZeroMarkUnits : kOneMarkUnits);
  const auto add = [this](int sample, Kind kind, int frame, int units) {
    const MachineTime margin = StrictestMargin(units);
    edges_.push_back({static_cast<uint16_t>(sample), kind, static_cast<uint8_t>(frame),
                      units * kUnit - margin, units * kUnit + margin});
  };
  int sample = 0;
  for (int f = 0; f < frames_; ++f) {
    for (size_t m = 0; m < marks.size(); ++m) {
      if (m == 0 && f == 0) {
        edges_.push_back({0, Kind::kFirst, 0, 0, 0});
      } else if (m == 0) {
        edges_.push_back({static_cast<uint16_t>(sample), Kind::kNextFrame, static_cast<uint8_t>(f),
                          0, longest_gap});
      } else {
        add(sample, Kind::kInFrame, f, kSpaceUnits);
      }
      sample += marks[m];
      add(sample, m + 1 == marks.size() ? Kind::kLastMark : Kind::kInFrame, f, marks[m]);
      sample += kSpaceUnits;
    }
    rests_[static_cast<size_t>(f)] = static_cast<uint16_t>(sample - kSpaceUnits);
    sample += kGapUnits;
  }
  changes_per_frame_ = 2 * marks.size();
}

void CodeGuard::Begin() {
  next_ = 0;
  last_ = 0;
  clean_frames_ = 0;
}

CodeGuard::Next CodeGuard::Changed(uint16_t sample, MachineTime t) {
  const Next on{static_cast<uint16_t>(sample + 1), false};
  if (next_ >= edges_.size() || edges_[next_].sample != sample) return on;
  const Edge& edge = edges_[next_++];
  const MachineTime length = t - last_;
  last_ = t;
  const bool within = length >= edge.shortest && length <= edge.longest;
  switch (edge.kind) {
    case Kind::kFirst:
      break;
    case Kind::kNextFrame:
      if (!within && pressed()) return SkipCode();
      if (within) break;
      clean_frames_ = 0;  // no longer one press with the frames before
      if (TooFewFrom(edge.frame)) return SkipCode();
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
  return on;
}

CodeGuard::Next CodeGuard::SkipFrame(int frame) {
  if (TooFewFrom(frame + 1)) return SkipCode();
  clean_frames_ = 0;
  next_ = static_cast<size_t>(frame + 1) * changes_per_frame_;
  return {rests_[static_cast<size_t>(frame)], true};
}

CodeGuard::Next CodeGuard::SkipCode() {
  next_ = edges_.size();
  return {rests_[static_cast<size_t>(frames_ - 1)], true};
}

}  // namespace corvane
