// SPDX-License-Identifier: MIT
#include "platform/host/play_timing.h"

#include <algorithm>
#include <utility>

namespace corvane {

namespace {

/// Ticks of one play, reserved ahead so that no tick allocates: the longest code plays about
/// 2,500 samples.
constexpr size_t kTicksReserved = 4096;
/// Mark lengths in samples, as the frame builder writes them.
constexpr int kStartMarkSamples = 4;
constexpr int kZeroMarkSamples = 1;
constexpr int kOneMarkSamples = 2;
/// A space longer than this ends a frame.
constexpr int kFrameEndSamples = 6;

/// A frame that a receiver takes whole: 12, 15 or 20 bits. A frame of other length that ends in
/// its rest was cut short by the player.
bool Whole(const std::string& bits) {
  return bits.size() == 12 || bits.size() == 15 || bits.size() == 20;
}

}  // namespace

PlayTiming::PlayTiming(Listener listener) : listener_(std::move(listener)) {}

void PlayTiming::Begin(MachineTime period) {
  End();
  playing_ = true;
  record_ = PlayRecord{++plays_, {}, {}, 0};
  record_.tick_late_ns.reserve(kTicksReserved);
  period_ = period;
  last_deadline_ = 0;
  slipped_ = 0;
  edges_seen_ = false;
  level_ = false;
  run_ = 0;
  frame_ = Frame::kSeekStart;
}

void PlayTiming::Tick(MachineTime deadline, MachineTime ran, std::optional<uint8_t> written) {
  if (!playing_) return;
  if (edges_seen_ && period_ > 0 && deadline > last_deadline_ + period_) {
    slipped_ += (deadline - last_deadline_) / period_ - 1;
  }
  last_deadline_ = deadline;
  record_.tick_late_ns.push_back(ToNanoseconds(ran - deadline));
  if (written) Level(*written != 0, ToNanoseconds(ran - (deadline - slipped_ * period_)));
}

void PlayTiming::Level(bool mark, int64_t late_ns) {
  if (mark == level_) {
    ++run_;
    return;
  }
  edges_seen_ = true;
  record_.worst_edge_late_ns = std::max(record_.worst_edge_late_ns, late_ns);
  CloseRun();
  level_ = mark;
  run_ = 1;
}

void PlayTiming::CloseRun() {
  if (frame_ == Frame::kSeekStart) {
    if (level_ && run_ == kStartMarkSamples) frame_ = Frame::kBits;
  } else if (frame_ == Frame::kBits) {
    if (!level_ && run_ > kFrameEndSamples) {
      frame_ = Whole(record_.bits) ? Frame::kDone : Frame::kSeekStart;
      if (frame_ == Frame::kSeekStart) record_.bits.clear();
    } else if (level_ && (run_ == kZeroMarkSamples || run_ == kOneMarkSamples)) {
      record_.bits += run_ == kOneMarkSamples ? '1' : '0';
    } else if (level_) {
      record_.bits.clear();  // not a frame the builder writes: start over
      frame_ = run_ == kStartMarkSamples ? Frame::kBits : Frame::kSeekStart;
    }
  }
}

void PlayTiming::End() {
  if (!playing_) return;
  playing_ = false;
  CloseRun();
  if (frame_ != Frame::kDone) record_.bits.clear();
  if (listener_) listener_(record_);
}

}  // namespace corvane
