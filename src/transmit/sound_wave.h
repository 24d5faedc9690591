// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace corvane {

/// Why a sound output cannot send a carrier of 0, the unmodulated signal of a wired input: the
/// cause as messages give it, with what to do.
inline constexpr const char* kNoSteadyLevel =
    "a sound output lets no steady level through, so it cannot send the unmodulated signal that "
    "IrCarrier=0 asks for; set IrCarrier=40000, the carrier of the deck's own remote";

/// Why a sound output cannot send at `carrier_hz`: kNoSteadyLevel for 0, nullopt for a carrier
/// (whether the card's rate is high enough for it is found when the card is opened).
std::optional<std::string> SoundCarrierProblem(uint16_t carrier_hz);

/// What a sound output plays to light two infrared LEDs wired in anti-parallel across its left
/// and right channels: during a mark, a sine at half the carrier on the left channel and the same
/// sine inverted on the right, so that the voltage between the two swings both ways and each LED
/// lights on its own half-wave; the pair blinks at the full carrier. During a space both
/// channels are silent. A frame is two 16-bit samples, left then right. Every edge lies on the
/// frame nearest its exact time from the start of the stream, so nothing drifts over a run, and
/// every mark starts its sine at phase 0, so each mark of a code sounds alike wherever it falls.
class SoundWave {
 public:
  static constexpr int kChannels = 2;
  /// The peak of either channel: 0.9 of full scale, loud at full volume without clipping in an
  /// output's filters.
  static constexpr int16_t kPeak = 29491;

  /// `rate` frames per second; the sine runs at half of `carrier_hz`, which must lie below the
  /// rate (CarrierFits).
  SoundWave(uint32_t rate, uint32_t carrier_hz);

  /// Whether a stream of `rate` frames per second can carry the sine of `carrier_hz`: a carrier
  /// above 0 whose half stays below half the rate.
  static constexpr bool CarrierFits(uint32_t rate, uint32_t carrier_hz) {
    return carrier_hz > 0 && carrier_hz < rate;
  }

  uint32_t rate() const { return rate_; }
  uint32_t carrier_hz() const { return carrier_hz_; }

  /// The frame at which the time `ns` after the stream's start falls: the nearest one.
  int64_t FrameAt(int64_t ns) const;
  /// The time of `frame` from the stream's start, in nanoseconds rounded to the nearest.
  int64_t TimeOf(int64_t frame) const;

  /// Writes `frames` frames of a mark into `out` (at least kChannels × `frames` samples), from
  /// its frame `first` on (0: its beginning).
  void Mark(int16_t* out, size_t frames, int64_t first = 0) const;

  /// The frames of one code whose first pulse starts `start_ns` after the stream's start:
  /// `durations` in microseconds, pulse, space, ..., pulse, marks where the pulses are and
  /// silence between them, up to the end of the last pulse. Computed once per code; the stream
  /// plays it as it stands.
  std::vector<int16_t> Pulses(int64_t start_ns, std::span<const uint32_t> durations) const;

 private:
  uint32_t rate_;
  uint32_t carrier_hz_;
  double step_;  ///< the sine's phase advance per frame, in radians
};

}  // namespace corvane
