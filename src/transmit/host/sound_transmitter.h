// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "transmit/host/sound_card.h"
#include "transmit/line_clock.h"
#include "transmit/pulse_transmitter.h"
#include "transmit/sound_wave.h"

namespace corvane {

/// A sound card with two infrared LEDs across its outputs as the transmitter: the stream runs
/// for the whole run, and the sound card's clock times every edge, to the frame. Each code's
/// frames are computed once (SoundWave) and written whole, once the buffer has room for all of
/// them; the program's waits and each code's trailing space are written as silence (LineClock).
/// So the program runs ahead of the line by up to the buffer (about half a second), a stall of
/// the machine shorter than that never reaches the line, and one longer lengthens a pause in
/// the silence but never cuts a code: what the buffer holds always ends on a whole code or in
/// silence. When it goes, the transmitter plays out everything written, whole codes only, and
/// says so on `notices` when a stop (Esc, Ctrl-C, a signal, an error) ended the run early.
class SoundTransmitter final : public PulseTransmitter, public LineClock {
 public:
  SoundTransmitter(std::unique_ptr<SoundCard> card, uint16_t carrier_hz, std::ostream& notices);
  ~SoundTransmitter() override;
  SoundTransmitter(const SoundTransmitter&) = delete;
  SoundTransmitter& operator=(const SoundTransmitter&) = delete;

  /// Returns when the code and its trailing space are in the stream, whole: the line plays them
  /// within the buffer's length. A signal never cuts them. Throws RunTimeError
  /// (kTransmitterFailed) when the card fails.
  void Send(std::span<const uint32_t> durations, uint32_t space_after) override;
  int64_t Wait(int64_t ns, const Sleep& sleep) override;
  void Rest() override;

  /// How the codes go out: "through the sound card hw:1 at 96 kHz".
  std::string Description() const override;
  /// The stream's clock, which plays the program's waits as silence.
  LineClock* line_clock() override { return this; }
  /// The line's time at the end of what was written, from the stream's start.
  int64_t line_ns() const { return line_ns_; }

 private:
  /// Waits, through `sleep` when given, until the stream has room for `frames`; false when
  /// `sleep` ended the wait.
  bool WaitForRoom(int64_t frames, const Sleep* sleep);
  /// Writes silence up to the line's time `target_ns`; false when `sleep` ended it early.
  bool SilenceTo(int64_t target_ns, const Sleep* sleep);
  /// Tells, once a run, that the stream ran dry.
  void TellRanDry();

  std::unique_ptr<SoundCard> card_;
  SoundWave wave_;
  std::ostream& notices_;
  int64_t line_ns_ = 0;
  int64_t written_ = 0;  ///< frames written, wave_.FrameAt(line_ns_)
  bool told_ran_dry_ = false;
  std::vector<int16_t> silence_;
};

}  // namespace corvane
