// SPDX-License-Identifier: MIT
#include "transmit/host/sound_transmitter.h"

#include <algorithm>
#include <cstdio>
#include <exception>

#include "platform/host/monotonic_clock.h"
#include "platform/host/timespec.h"
#include "platform/program_voice.h"

namespace corvane {

namespace {

/// The stream is topped up with silence whenever this much has room, and a wait for room sleeps
/// at least this long, so a wait wakes a few dozen times a second at most.
constexpr int64_t kTopUpMs = 20;

std::string Seconds(int64_t frames, uint32_t rate) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f s", static_cast<double>(frames) / rate);
  return text;
}

}  // namespace

// The members are built in the order the header declares them: card_ comes first because wave_ and
// silence_ take their rate from it. At 96000 frames a second, silence_ holds 1920 frames.
SoundTransmitter::SoundTransmitter(std::unique_ptr<SoundCard> card, uint16_t carrier_hz,
                                   std::ostream& notices)
    : card_(std::move(card)),
      wave_(card_->rate(), carrier_hz),
      notices_(notices),
      silence_(static_cast<size_t>(SoundWave::kChannels * card_->rate() * kTopUpMs / 1000)) {}

SoundTransmitter::~SoundTransmitter() {
  // An exception in flight means the run ended early, so the user is told why the program lingers.
  // Neither Queued nor Drain goes through Recover, so a failed card does not throw a second error
  // during the unwinding.
  if (std::uncaught_exceptions() > 0) {
    if (const int64_t queued = card_->Queued(); queued > 0) {
      kCorvane.Say(notices_, "the sound card plays out the " + Seconds(queued, wave_.rate()) +
                                 " it holds; the codes in it go out whole");
    }
  }
  card_->Drain();
}

std::string SoundTransmitter::Description() const {
  char rate[32];
  std::snprintf(rate, sizeof rate, wave_.rate() % 1000 ? "%.1f" : "%.0f", wave_.rate() / 1000.0);
  return "through the sound card " + card_->device() + " at " + rate + " kHz";
}

void SoundTransmitter::Send(std::span<const uint32_t> durations, uint32_t space_after) {
  const std::vector<int16_t> code = wave_.Pulses(line_ns_, durations);
  const auto frames = static_cast<int64_t>(code.size() / SoundWave::kChannels);
  // Whole: a code longer than the buffer (none of the deck's) goes in as room comes.
  for (int64_t done = 0; done < frames;) {
    // Waits for the whole rest of the code at once, without a sleep that could break it off. With
    // a buffer of 48000 frames, a code of 60000 goes in as 48000 and then 12000.
    WaitForRoom(frames - done, nullptr);
    const int64_t part = std::min(frames - done, card_->Room());
    card_->Write(&code[static_cast<size_t>(SoundWave::kChannels * done)], part);
    done += part;
  }
  // Durations are in microseconds, line_ns_ in nanoseconds. Adding the exact times instead of the
  // frames written keeps rounding from piling up over many codes.
  for (uint32_t duration : durations) line_ns_ += int64_t{duration} * 1000;
  written_ += frames;
  SilenceTo(line_ns_ + int64_t{space_after} * 1000, nullptr);
}

int64_t SoundTransmitter::Wait(int64_t ns, const Sleep& sleep) {
  const int64_t target_ns = line_ns_ + ns;
  if (SilenceTo(target_ns, &sleep)) return 0;
  // The part of the wait not played: if 40 ms of 100 ms were written before the sleep ended it,
  // about 60 ms come back.
  return target_ns - line_ns_;
}

void SoundTransmitter::Rest() {
  card_->Drain();
}

bool SoundTransmitter::WaitForRoom(int64_t frames, const Sleep* sleep) {
  // Without this cap a request larger than the buffer would never be met.
  frames = std::min(frames, card_->buffer_frames());  // an empty buffer has no more
  for (;;) {
    const int64_t room = card_->Room();
    // Asked right after Room, which is where an underrun is noticed and counted.
    TellRanDry();
    if (room >= frames) return true;
    card_->Start();  // a full buffer that has not started yet
    // Sleeps for at least 20 ms of frames: at 96000 a second, 100 missing frames still mean a wait
    // of 1920.
    const int64_t missing = std::max(frames - room, int64_t{wave_.rate()} * kTopUpMs / 1000);
    const int64_t deadline =
        MonotonicClock::ReadNanoseconds() + missing * kNanosecondsPerSecond / wave_.rate();
    if (!sleep) {
      MonotonicClock::SleepUntil(NsToTimespec(deadline));
    } else if (!(*sleep)(deadline)) {
      return false;
    }
  }
}

bool SoundTransmitter::SilenceTo(int64_t target_ns, const Sleep* sleep) {
  const int64_t target = wave_.FrameAt(target_ns);
  const auto top_up = static_cast<int64_t>(silence_.size() / SoundWave::kChannels);
  while (written_ < target) {
    if (!WaitForRoom(std::min(target - written_, top_up), sleep)) {
      // Ended early: the line's time goes back to what was really written, so that the next code
      // follows without a gap.
      line_ns_ = wave_.TimeOf(written_);
      return false;
    }
    const int64_t part = std::min({target - written_, card_->Room(), top_up});
    card_->Write(silence_.data(), part);
    written_ += part;
  }
  // Takes the exact target and not the time of the last frame, so the fraction of a frame is
  // carried into the next target.
  line_ns_ = target_ns;
  return true;
}

void SoundTransmitter::TellRanDry() {
  if (told_ran_dry_ || card_->ran_dry() == 0) return;
  told_ran_dry_ = true;
  kCorvane.Say(notices_, "the sound card ran dry: the program was held up for longer than the " +
                             Seconds(card_->buffer_frames(), wave_.rate()) +
                             " it holds, and a pause between two codes came out longer; no code "
                             "was cut");
}

}  // namespace corvane
