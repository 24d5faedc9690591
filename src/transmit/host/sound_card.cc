// SPDX-License-Identifier: MIT
#include "transmit/host/sound_card.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "platform/errno_text.h"
#include "platform/host/monotonic_clock.h"
#include "platform/host/termination_signal.h"
#include "platform/host/timespec.h"
#include "platform/program_exit.h"
#include "platform/program_voice.h"
#include "transmit/sound_wave.h"

namespace corvane {

namespace {

/// The rates a card is asked for when it cannot take the highest it names, fastest first.
constexpr unsigned kStandardRates[] = {192000, 176400, 96000, 88200, 48000,
                                       44100,  32000,  22050, 16000, 8000};
// A twenty-fifth of the 500 ms buffer; at 48000 frames a second it is 960 frames.
constexpr unsigned kPeriodMicros = 20000;

/// ALSA's own messages would go to stderr beside the program's, which say it better.
extern "C" void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

/// snd_strerror as a clause inside a message.
std::string Cause(int error) {
  return ErrnoText(snd_strerror(error));
}

[[noreturn]] void CannotOpen(const std::string& device, const std::string& cause) {
  throw RunTimeError{Fault::kNoTransmitter, "cannot open the sound card " + device + ": " + cause};
}

// For a device that did open but cannot do the job. The throw leaves SoundCard::Open through the
// unique_ptr that already owns the stream, so the device is closed on the way.
[[noreturn]] void Unusable(const std::string& device, const std::string& cause) {
  throw RunTimeError{Fault::kNoTransmitter, "cannot use the sound card " + device + ": " + cause};
}

/// Why `device` could not be opened, and what to do.
std::string OpenFailure(int error) {
  // ALSA returns errno values negated, so the sign is turned before they are compared.
  switch (-error) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
      return "no such device (aplay -l lists the sound cards, aplay -L the devices)";
    case EBUSY:
      return "it is busy, another program plays on it (a sound server?): close that program, or "
             "send through the sound server with audio:default";
    case EACCES:
    case EPERM:
      return "permission denied; join the group audio and log in again";
    default:
      return Cause(error);
  }
}

/// The configuration tree of `text`, or nullptr when it cannot be read.
snd_config_t* LoadConfig(const std::string& text) {
  // On success the caller owns the tree and must delete it; each failure after the first call
  // deletes it here.
  snd_config_t* top = nullptr;
  snd_input_t* input = nullptr;
  if (snd_config_top(&top) < 0) return nullptr;
  if (snd_input_buffer_open(&input, text.data(), static_cast<ssize_t>(text.size())) < 0) {
    snd_config_delete(top);
    return nullptr;
  }
  const int loaded = snd_config_load(top, input);
  // Closed before the result is looked at, so that both outcomes release the input.
  snd_input_close(input);
  if (loaded < 0) {
    snd_config_delete(top);
    return nullptr;
  }
  return top;
}

/// The highest rate up to kHighestRate that the configuration space `params` holds.
unsigned HighestRate(snd_pcm_t* pcm, snd_pcm_hw_params_t* params) {
  // Returns 0 when the maximum cannot be read, which SetUp turns into an error. The space must
  // already be narrowed to the wanted format and channels, or the rate found might not go with
  // them.
  unsigned highest = 0;
  int dir = 0;
  if (snd_pcm_hw_params_get_rate_max(params, &highest, &dir) < 0) return 0;
  highest = std::min(highest, SoundCard::kHighestRate);
  // The maximum is just the upper end of the space, and capping it may hit a rate the card lacks.
  // A card that names 384000 is tried at 192000, and if that fails at 176400, 96000 and on down.
  if (snd_pcm_hw_params_test_rate(pcm, params, highest, 0) == 0) return highest;
  for (unsigned rate : kStandardRates) {
    if (rate <= highest && snd_pcm_hw_params_test_rate(pcm, params, rate, 0) == 0) return rate;
  }
  // No rate passed the test; the untested maximum goes back, and snd_pcm_hw_params_set_rate in
  // SetUp decides whether it is usable.
  return highest;
}

std::string Kilohertz(uint32_t hz) {
  char text[32];
  // One decimal place is shown where the rate is not a whole number of kilohertz: 44100 gives
  // "44.1 kHz", 48000 gives "48 kHz".
  std::snprintf(text, sizeof text, hz % 1000 ? "%.1f kHz" : "%.0f kHz", hz / 1000.0);
  return text;
}

}  // namespace

std::unique_ptr<SoundCard> SoundCard::Open(const std::string& device, uint16_t carrier_hz,
                                           std::ostream& notices, const std::string& config) {
  // The handler is global to libasound, and it is set before the open, which is where a wrong
  // device name would make the library print.
  snd_lib_error_set_handler(QuietAlsa);
  snd_pcm_t* pcm = nullptr;
  int error;
  if (config.empty()) {
    // Nonblocking mode makes a busy device fail with EBUSY instead of waiting for it, and makes a
    // later write to a full buffer return -EAGAIN.
    error = snd_pcm_open(&pcm, device.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
  } else {
    snd_config_t* tree = LoadConfig(config);
    if (!tree) CannotOpen(device, "its configuration cannot be read");
    error =
        snd_pcm_open_lconf(&pcm, device.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK, tree);
    // The tree is needed during the open alone and is deleted before the error is checked, so a
    // failed open frees it too.
    snd_config_delete(tree);
  }
  if (error < 0) CannotOpen(device, OpenFailure(error));
  // From here the object owns the stream, so anything SetUp throws still closes it.
  std::unique_ptr<SoundCard> card(new SoundCard(pcm, device));
  card->SetUp(carrier_hz, notices);
  return card;
}

SoundCard::~SoundCard() {
  // Does not wait for frames still in the buffer; whoever wants them heard calls Drain first.
  snd_pcm_close(pcm_);
}

void SoundCard::SetUp(uint16_t carrier_hz, std::ostream& notices) {
  snd_pcm_hw_params_t* hw = nullptr;
  snd_pcm_hw_params_alloca(&hw);
  // Starts with everything the device can do. Each set call below narrows that space, which is why
  // the rate is chosen after access, format and channels.
  if (snd_pcm_hw_params_any(pcm_, hw) < 0) Unusable(device_, "it offers no way to play");
  // Must come before the rate is looked up: with resampling allowed, the plug layer would offer
  // rates the hardware does not have.
  snd_pcm_hw_params_set_rate_resample(pcm_, hw, 0);  // the card's own rates
  const std::string convert = " (a plughw: device converts what the card needs)";
  if (snd_pcm_hw_params_set_access(pcm_, hw, SND_PCM_ACCESS_RW_INTERLEAVED) < 0) {
    Unusable(device_, "it takes no interleaved samples" + convert);
  }
  if (snd_pcm_hw_params_set_format(pcm_, hw, SND_PCM_FORMAT_S16_LE) < 0) {
    Unusable(device_, "it takes no 16-bit samples" + convert);
  }
  if (snd_pcm_hw_params_set_channels(pcm_, hw, SoundWave::kChannels) < 0) {
    Unusable(device_, "it plays no two channels, left and right, for the two LEDs" + convert);
  }
  rate_ = HighestRate(pcm_, hw);
  if (rate_ == 0 || snd_pcm_hw_params_set_rate(pcm_, hw, rate_, 0) < 0) {
    Unusable(device_, "it names no rate it can play at");
  }
  if (!SoundWave::CarrierFits(rate_, carrier_hz)) {
    Unusable(device_, "it plays at most " + std::to_string(rate_) +
                          " frames a second, too few for IrCarrier's " +
                          std::to_string(carrier_hz) + " Hz (a carrier needs more)");
  }
  unsigned buffer_us = kBufferMs * 1000;
  unsigned period_us = kPeriodMicros;
  int dir = 0;
  // Both times are wishes that ALSA moves to the nearest the card can do; snd_pcm_hw_params then
  // commits the choice.
  snd_pcm_hw_params_set_buffer_time_near(pcm_, hw, &buffer_us, &dir);
  snd_pcm_hw_params_set_period_time_near(pcm_, hw, &period_us, &dir);
  if (const int error = snd_pcm_hw_params(pcm_, hw); error < 0) {
    Unusable(device_, "it cannot be set up (" + Cause(error) + ")");
  }
  snd_pcm_uframes_t buffer = 0;
  snd_pcm_uframes_t period = 0;
  // Reads back the sizes really granted. Room, Start and the transmitter's waits count in these
  // frames, not in kBufferMs; an exact 500 ms at 96000 would be 48000 frames.
  snd_pcm_get_params(pcm_, &buffer, &period);
  buffer_frames_ = static_cast<int64_t>(buffer);
  snd_pcm_sw_params_t* sw = nullptr;
  snd_pcm_sw_params_alloca(&sw);
  snd_pcm_sw_params_current(pcm_, sw);
  // Started once full, so that the whole buffer stands between a stall and the line.
  snd_pcm_sw_params_set_start_threshold(pcm_, sw, buffer);
  snd_pcm_sw_params_set_avail_min(pcm_, sw, period);
  if (const int error = snd_pcm_sw_params(pcm_, sw); error < 0) {
    Unusable(device_, "it cannot be set up (" + Cause(error) + ")");
  }
  // A notice and not an error: the carrier fits the rate, so the run goes on.
  if (rate_ < kCleanRate) {
    kCorvane.Say(notices, "the sound card " + device_ + " plays at most " + Kilohertz(rate_) +
                              "; a carrier of " + Kilohertz(carrier_hz) +
                              " may come out weak there (from 96 kHz on it comes out clean)");
  }
}

int64_t SoundCard::Room() {
  for (;;) {
    const snd_pcm_sframes_t avail = snd_pcm_avail(pcm_);
    // Capped, because the count of available frames can exceed the buffer once the stream has run
    // past its data.
    if (avail >= 0) return std::min<int64_t>(avail, buffer_frames_);
    // A recovered stream is asked again. The loop cannot go on for ever, as Recover throws after
    // too many attempts without a written frame.
    Recover(static_cast<int>(avail));
  }
}

void SoundCard::Write(const int16_t* samples, int64_t frames) {
  while (frames > 0) {
    const snd_pcm_sframes_t written =
        snd_pcm_writei(pcm_, samples, static_cast<snd_pcm_uframes_t>(frames));
    // Retried at once, without sleeping, so a caller that passes more than Room() keeps the
    // processor busy until the card has played enough.
    if (written == -EAGAIN || written == -EINTR) continue;
    if (written < 0) {
      Recover(static_cast<int>(written));
      // The position has not moved, so the frames not yet accepted are offered again to the
      // recovered stream.
      continue;
    }
    // An accepted frame proves that the card works, and the count of failures in a row starts
    // over.
    if (written > 0) recoveries_in_a_row_ = 0;
    // The pointer moves by samples and the count by frames, and a frame holds kChannels samples.
    samples += SoundWave::kChannels * written;
    frames -= written;
  }
}

int64_t SoundCard::Queued() {
  snd_pcm_sframes_t delay = 0;
  // An error counts as nothing queued, which also ends the loop in Drain.
  if (snd_pcm_delay(pcm_, &delay) < 0) return 0;
  return std::max<int64_t>(delay, 0);
}

void SoundCard::Start() {
  if (snd_pcm_state(pcm_) != SND_PCM_STATE_PREPARED) return;
  const snd_pcm_sframes_t avail = snd_pcm_avail(pcm_);
  // Fewer free frames than the buffer has means that something was written; an empty stream is
  // left alone, as it would run dry at once.
  if (avail >= 0 && avail < buffer_frames_) snd_pcm_start(pcm_);
}

void SoundCard::Drain() {
  Start();
  // The limit is 1.1 s: twice the 500 ms buffer and 100 ms more. It keeps a card whose clock
  // stands still from holding the program.
  const int64_t limit_ns =
      MonotonicClock::ReadNanoseconds() + 2 * kBufferMs * 1'000'000 + 100'000'000;
  while (snd_pcm_state(pcm_) == SND_PCM_STATE_RUNNING) {
    const int64_t queued = Queued();
    const int64_t now = MonotonicClock::ReadNanoseconds();
    if (queued == 0 || now >= limit_ns) break;
    // The time left is estimated from the queue but slept in steps of 1 to 50 ms. With 48000
    // frames at 96000 a second 500 ms are left, so it sleeps 50 ms and asks again.
    const int64_t left_ns = queued * kNanosecondsPerSecond / rate_;
    MonotonicClock::SleepUntil(
        NsToTimespec(now + std::clamp<int64_t>(left_ns, 1'000'000, 50'000'000)));
  }
  // Drops what may be left after the limit, then prepares, so that the next frames gather in an
  // empty buffer and start the stream as they did the first time.
  snd_pcm_drop(pcm_);
  snd_pcm_prepare(pcm_);
}

void SoundCard::Recover(int error) {
  // An underrun or a suspend is over once the stream is ready again; a card that fails as
  // soon as it is, again and again, is gone (or its driver is stuck).
  if (++recoveries_in_a_row_ > kRecoveriesInARow) {
    throw RunTimeError{Fault::kTransmitterFailed,
                       "the sound card " + device_ + " failed: " + Cause(error) +
                           ", again each time it was made ready (" +
                           std::to_string(kRecoveriesInARow) + " times)"};
  }
  if (error == -EPIPE) {
    // Counted even if the stream cannot be prepared; in that case the code falls through to Failed
    // with the same error.
    ++ran_dry_;
    if (snd_pcm_prepare(pcm_) == 0) return;
  }
  if (error == -ESTRPIPE) {  // the machine was suspended: the card wakes up with it
    const int64_t give_up_ns = MonotonicClock::ReadNanoseconds() + kLongestWake * 1'000'000;
    // The resume answers -EAGAIN while the card is still asleep. It is asked every 10 ms for up to
    // 3 s, or until a signal asks the program to end.
    while ((error = snd_pcm_resume(pcm_)) == -EAGAIN && !EndingSignalPending() &&
           MonotonicClock::ReadNanoseconds() < give_up_ns) {
      MonotonicClock::SleepUntil(MonotonicClock::AfterMilliseconds(10));
    }
    // A card that cannot resume is prepared afresh instead, which loses what its buffer held. If
    // that fails too, Failed reports the error of the resume.
    if (error == 0 || snd_pcm_prepare(pcm_) == 0) return;
  }
  Failed(error);
}

void SoundCard::Failed(int error) const {
  throw RunTimeError{Fault::kTransmitterFailed,
                     "the sound card " + device_ + " failed: " + Cause(error)};
}

}  // namespace corvane
