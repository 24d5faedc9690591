// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/sim_run.h"
#include "transmit/sound_wave.h"

namespace corvane {

/// corvane-sim's --wav: what a sound output would play to two infrared LEDs across its channels
/// for the whole run (SoundWave), as a WAV file of 16-bit stereo PCM at kRate from simulated
/// time 0 to the run's end: the same signal the sound card transmitter plays, whatever
/// transmitter the run previews, so any player with the LEDs on its jack can send the titles.
/// The carrier is the settings' IrCarrier. The file is written as the run goes, holding no more
/// than one piece of silence or mark at a time; its sizes are filled in at the end where the
/// stream can seek back, and left at the largest value otherwise (a pipe), as streamed WAV files
/// are.
class WavWatch final : public PortWatch, private PortDevice {
 public:
  static constexpr uint32_t kRate = 96000;

  explicit WavWatch(std::ostream& out) : out_(out) {}

  PortDevice& Attach(PortDevice& deck) override;
  void OnSettings(const Settings& settings) override;
  void Finish(MachineTime end) override;

  /// Why the run's sound cannot be written (a carrier that no sound output carries); the file
  /// is then not to be kept.
  const std::optional<std::string>& error() const { return error_; }

 private:
  void Write(uint16_t port, uint8_t value, MachineTime when) override;
  /// Writes the line's present level up to `frame`.
  void RenderTo(int64_t frame);
  int64_t FrameOf(MachineTime t) const;

  std::ostream& out_;
  PortDevice* deck_ = nullptr;
  std::unique_ptr<SoundWave> wave_;
  std::optional<std::string> error_;
  bool mark_ = false;
  int64_t mark_start_ = 0;
  int64_t frame_ = 0;          ///< frames written
  std::streampos start_ = -1;  ///< where the header is in the stream; -1 where it cannot seek
  std::vector<int16_t> buffer_;
  std::vector<char> bytes_;  ///< the buffer in the file's byte order
};

}  // namespace corvane
