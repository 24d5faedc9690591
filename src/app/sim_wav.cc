// SPDX-License-Identifier: MIT
#include "app/sim_wav.h"

#include <algorithm>
#include <array>
#include <limits>

namespace corvane {
namespace {

constexpr int64_t kFramesPerPiece = 4096;
constexpr uint32_t kBytesPerFrame = 2 * SoundWave::kChannels;
constexpr uint32_t kHeaderBytes = 44;
/// The sizes of a WAV file whose length is not known.
constexpr uint32_t kUnknownSize = std::numeric_limits<uint32_t>::max();

void Put32(std::ostream& out, uint32_t value) {
  const std::array<char, 4> bytes = {static_cast<char>(value), static_cast<char>(value >> 8),
                                     static_cast<char>(value >> 16),
                                     static_cast<char>(value >> 24)};
  out.write(bytes.data(), bytes.size());
}

void Put16(std::ostream& out, uint16_t value) {
  const std::array<char, 2> bytes = {static_cast<char>(value), static_cast<char>(value >> 8)};
  out.write(bytes.data(), bytes.size());
}

/// The canonical header of PCM data: RIFF, "fmt " and the head of "data".
void WriteHeader(std::ostream& out, uint32_t rate) {
  out.write("RIFF", 4);
  Put32(out, kUnknownSize);
  out.write("WAVEfmt ", 8);
  Put32(out, 16);
  Put16(out, 1);  // PCM
  Put16(out, SoundWave::kChannels);
  Put32(out, rate);
  Put32(out, rate * kBytesPerFrame);
  Put16(out, kBytesPerFrame);
  Put16(out, 16);
  out.write("data", 4);
  Put32(out, kUnknownSize);
}

}  // namespace

PortDevice& WavWatch::Attach(PortDevice& deck) {
  deck_ = &deck;
  return *this;
}

void WavWatch::OnSettings(const Settings& settings) {
  // Every carrier a setting can name but 0 fits the rate.
  static_assert(SoundWave::CarrierFits(kRate, std::numeric_limits<uint16_t>::max()));
  if (settings.IrCarrier == 0) {
    error_ = std::string("--wav: ") + kNoSteadyLevel;
    return;
  }
  wave_ = std::make_unique<SoundWave>(kRate, settings.IrCarrier);
  start_ = out_.tellp();  // a descriptor may be written from where it stands
  WriteHeader(out_, kRate);
}

int64_t WavWatch::FrameOf(MachineTime t) const {
  return wave_->FrameAt(ToNanoseconds(t));
}

void WavWatch::Write(uint16_t port, uint8_t value, MachineTime when) {
  if (deck_) deck_->Write(port, value, when);
  if (!wave_ || (value != 0) == mark_) return;
  const int64_t frame = FrameOf(when);
  RenderTo(frame);
  mark_ = value != 0;
  mark_start_ = frame;
}

void WavWatch::RenderTo(int64_t frame) {
  while (frame_ < frame) {
    const int64_t count = std::min(frame - frame_, kFramesPerPiece);
    buffer_.assign(static_cast<size_t>(SoundWave::kChannels * count), 0);
    if (mark_) wave_->Mark(buffer_.data(), static_cast<size_t>(count), frame_ - mark_start_);
    bytes_.resize(2 * buffer_.size());
    for (size_t i = 0; i < buffer_.size(); ++i) {
      const auto sample = static_cast<uint16_t>(buffer_[i]);
      bytes_[2 * i] = static_cast<char>(sample);
      bytes_[2 * i + 1] = static_cast<char>(sample >> 8);
    }
    out_.write(bytes_.data(), static_cast<std::streamsize>(bytes_.size()));
    frame_ += count;
  }
}

void WavWatch::Finish(MachineTime end) {
  if (!wave_) return;
  RenderTo(FrameOf(end));
  const std::streampos written = out_.tellp();
  // A pipe: the sizes stay unknown.
  if (written == std::streampos(-1) || start_ == std::streampos(-1)) return;
  const uint64_t data = static_cast<uint64_t>(frame_) * kBytesPerFrame;
  const bool fits = data <= kUnknownSize - (kHeaderBytes - 8);
  out_.seekp(start_ + std::streamoff(4));
  Put32(out_, fits ? static_cast<uint32_t>(data + kHeaderBytes - 8) : kUnknownSize);
  out_.seekp(start_ + std::streamoff(kHeaderBytes - 4));
  Put32(out_, fits ? static_cast<uint32_t>(data) : kUnknownSize);
  out_.seekp(written);
}

}  // namespace corvane
