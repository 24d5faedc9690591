// SPDX-License-Identifier: MIT
#include "deck/sound_receiver.h"

#include <cstdlib>

namespace corvane::deck {
namespace {

/// The voltage between the channels, in sample steps (the full swing is ±65534), at which an LED
/// lights: about an eighth of the swing.
constexpr int32_t kLight = 8192;
/// Below this the output is quiet: silence, or a zero crossing of the sine.
constexpr int32_t kQuiet = 64;
/// A receiver holds its output through gaps in the light of up to this many microseconds.
constexpr int64_t kBridgeMicros = 100;

int32_t SignOf(int32_t value) {
  return (value > 0) - (value < 0);
}

}  // namespace

SoundReceiver::SoundReceiver(uint32_t rate, PortDevice& line, uint16_t port)
    : rate_(rate), line_(line), port_(port), bridge_(int64_t{rate} * kBridgeMicros / 1'000'000) {}

MachineTime SoundReceiver::TimeOfFrame(int64_t frame) const {
  const WideTime scaled = static_cast<WideTime>(frame) * kUnitsPerSecond * 2 + rate_;
  return static_cast<MachineTime>(scaled / (2 * static_cast<WideTime>(rate_)));
}

void SoundReceiver::Take(std::span<const int16_t> interleaved) {
  for (size_t i = 0; i + 1 < interleaved.size(); i += 2) {
    Frame(int32_t{interleaved[i]} - int32_t{interleaved[i + 1]});
  }
}

void SoundReceiver::Frame(int32_t difference) {
  const int64_t f = frame_++;
  const int32_t size = std::abs(difference);
  if (size <= kQuiet) {
    if (in_mark_ && end_candidate_ < 0) end_candidate_ = f;
    last_quiet_ = f;
    if (in_mark_ && f - last_lit_ > bridge_) EndMark(end_candidate_);
    return;
  }
  const int32_t sign = SignOf(difference);
  if (size < kLight) {
    if (in_mark_ && sign != last_sign_) {
      ++half_waves_;
      last_sign_ = sign;
    }
    if (in_mark_ && f - last_lit_ > bridge_) EndMark(end_candidate_ >= 0 ? end_candidate_ : f);
    return;
  }
  if (!in_mark_) {
    // The light began at the quiet frame just before it, unless the sound rose slowly.
    const bool quiet_before = last_quiet_ >= 0 && f - last_quiet_ <= bridge_;
    mark_start_ = quiet_before ? last_quiet_ : f;
    in_mark_ = true;
    last_sign_ = sign;
    ++half_waves_;
    line_.Write(port_, 0xFF, TimeOfFrame(mark_start_));
  } else if (sign != last_sign_) {
    ++half_waves_;
    last_sign_ = sign;
  }
  last_lit_ = f;
  end_candidate_ = -1;
}

void SoundReceiver::EndMark(int64_t end) {
  in_mark_ = false;
  mark_frames_ += end - mark_start_;
  ++marks_;
  end_candidate_ = -1;
  line_.Write(port_, 0x00, TimeOfFrame(end));
}

void SoundReceiver::Finish() {
  if (in_mark_) EndMark(end_candidate_ >= 0 ? end_candidate_ : last_lit_ + 1);
}

double SoundReceiver::carrier_hz() const {
  if (mark_frames_ == 0) return 0;
  return static_cast<double>(half_waves_) * rate_ / static_cast<double>(mark_frames_);
}

}  // namespace corvane::deck
