// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

typedef struct _snd_pcm snd_pcm_t;

namespace corvane {

/// A sound card's playback stream through ALSA (libasound), set up for two infrared LEDs across
/// its outputs: two channels of 16-bit samples, at the highest rate the device takes up to
/// kHighestRate, a buffer of about kBufferMs, never blocking. Where the device is reached through
/// ALSA's plug layer, rates are those of the device itself, not resampled. The stream starts by
/// itself once the buffer is full, or at Start. The device is closed when the object goes.
class SoundCard {
 public:
  /// Above this a faster rate buys nothing but work.
  static constexpr uint32_t kHighestRate = 192000;
  /// The rate from which a carrier's half comes out clean through a card's filters.
  static constexpr uint32_t kCleanRate = 96000;
  static constexpr int64_t kBufferMs = 500;
  /// How often in a row a stream that fails again at once is made ready before the card counts
  /// as failed.
  static constexpr int kRecoveriesInARow = 10;
  /// How long a card waking up with the machine after a suspend may take, in milliseconds.
  static constexpr int64_t kLongestWake = 3000;

  /// Opens `device`, an ALSA PCM name ("default", "hw:1", "plughw:CARD=Device,DEV=0",
  /// "file:'out.wav',wav"), for a carrier of `carrier_hz`, looked up in ALSA's configuration, or
  /// in `config` when that is given (ALSA configuration text, for tests). A rate below
  /// kCleanRate is told on `notices`, one line. Throws RunTimeError (kNoTransmitter), naming the
  /// device, the cause and what to do, when the device cannot be opened or cannot play two
  /// channels of 16-bit samples at a rate above the carrier. The carrier is not 0: the sound
  /// card's row refuses that before (CarrierRefusal), as a sound output lets no steady level
  /// through.
  static std::unique_ptr<SoundCard> Open(const std::string& device, uint16_t carrier_hz,
                                         std::ostream& notices, const std::string& config = {});
  ~SoundCard();
  SoundCard(const SoundCard&) = delete;
  SoundCard& operator=(const SoundCard&) = delete;

  const std::string& device() const { return device_; }
  uint32_t rate() const { return rate_; }
  int64_t buffer_frames() const { return buffer_frames_; }

  /// Frames that may be written now. After the stream ran dry (an underrun: nothing was written
  /// in time) it is made ready again, ran_dry() counts it, and it starts again once refilled.
  int64_t Room();
  /// Writes `frames` interleaved frames, at most Room(). Throws RunTimeError
  /// (kTransmitterFailed) when the device fails (unplugged).
  void Write(const int16_t* samples, int64_t frames);
  /// Frames written that the listener has not heard yet: what the buffer holds, and the
  /// device's own delay.
  int64_t Queued();
  /// Starts the stream if it holds frames and has not started (a run shorter than the buffer).
  void Start();
  /// Plays out everything written, then stops the stream, ready for more: returns when the
  /// listener has heard the last frame, after at most twice the buffer's length, whatever comes
  /// meanwhile (a signal).
  void Drain();
  /// How many times the stream ran dry.
  int ran_dry() const { return ran_dry_; }

 private:
  SoundCard(snd_pcm_t* pcm, std::string device) : pcm_(pcm), device_(std::move(device)) {}
  void SetUp(uint16_t carrier_hz, std::ostream& notices);
  /// Makes the stream ready again after `error` (an underrun, a suspend); throws for a failure.
  void Recover(int error);
  [[noreturn]] void Failed(int error) const;

  snd_pcm_t* pcm_;
  std::string device_;
  uint32_t rate_ = 0;
  int64_t buffer_frames_ = 0;
  int ran_dry_ = 0;
  /// How often in a row the stream was made ready again without a frame written since.
  int recoveries_in_a_row_ = 0;
};

}  // namespace corvane
