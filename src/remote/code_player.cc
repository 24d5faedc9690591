// SPDX-License-Identifier: MIT
#include "remote/code_player.h"

#include "platform/program_exit.h"
#include "remote/frame_builder.h"

namespace corvane {

/// Holds vector 8 and the timer for one play: installs PlayerTick and the sample rate when
/// built, puts back the standard rate and the vector it found when destroyed, however the play
/// ends. A play that did not run to its end leaves the lines at 0x00.
class CodePlayer::TimerTakeover {
 public:
  explicit TimerTakeover(CodePlayer& player)
      : player_(player), held_(player.pc_.GetVector(Pc::kTimerVector)) {
    Pc& pc = player_.pc_;
    pc.SetVector(Pc::kTimerVector, {&CodePlayer::PlayerTick, &player_});
    pc.DisableInterrupts();
    player_.WriteTimerDivisor(SampleDivisor);
    pc.EnableInterrupts();
  }

  ~TimerTakeover() {
    Pc& pc = player_.pc_;
    // With interrupts disabled no handler runs, so the count can be cleared safely, and the
    // vector goes back before any further tick could enter PlayerTick.
    pc.DisableInterrupts();
    const bool unfinished = player_.remaining_.load(std::memory_order_acquire) != 0;
    player_.remaining_.store(0, std::memory_order_release);
    player_.WriteTimerDivisor(kStandardDivisor);
    pc.SetVector(Pc::kTimerVector, held_);
    pc.EnableInterrupts();
    if (unfinished) pc.Out(player_.port_, SpaceSample);
  }

  TimerTakeover(const TimerTakeover&) = delete;
  TimerTakeover& operator=(const TimerTakeover&) = delete;

 private:
  CodePlayer& player_;
  InterruptVector held_;
};

CodePlayer::CodePlayer(Pc& pc, const uint16_t& port) : pc_(pc), port_address_(port) {}

void CodePlayer::PlaySamples(const uint8_t* samples, uint16_t count, CodeGuard* guard) {
  if (count == 0) return;
  remaining_.store(0, std::memory_order_release);
  port_ = port_address_;
  changes_.clear();
  // Every sample may change the line, and each cut adds the change that puts it at rest.
  changes_.reserve(static_cast<size_t>(count) + kMaxFrameRepetitions + 1);
  samples_ = samples;
  count_ = count;
  guard_ = guard;
  mark_ = false;
  writes_ = 0;
  if (guard_) guard_->Begin();
  TimerTakeover takeover(*this);
  position_ = samples;
  remaining_.store(count, std::memory_order_release);  // this store starts the output
  WaitForEnd();
}

void CodePlayer::WaitForEnd() {
  if (!pc_.HaltUntilZero(remaining_, kTickTimeout)) {
    throw RunTimeError{Fault::kTimerStopped, "the timer stopped ticking while a code played"};
  }
}

void CodePlayer::WriteTimerDivisor(uint16_t divisor) {
  pc_.Out(Pc::kTimerControlPort, kTimerControl);
  pc_.IoDelay();
  pc_.Out(Pc::kTimerChannel0Port, static_cast<uint8_t>(divisor & 0xFF));
  pc_.IoDelay();
  pc_.Out(Pc::kTimerChannel0Port, static_cast<uint8_t>(divisor >> 8));
}

void CodePlayer::PlayerTick(void* context) {
  static_cast<CodePlayer*>(context)->Tick();
}

void CodePlayer::Tick() {
  pc_.EnableInterrupts();
  const uint16_t remaining = remaining_.load(std::memory_order_acquire);
  if (remaining == 0) {
    pc_.Out(port_, SpaceSample);
  } else {
    const uint8_t sample = *position_++;
    pc_.Out(port_, sample);
    pc_.PokeScreen(0, sample);
    pc_.PokeScreen(1, kIndicatorAttribute);
    // Counted down last, so the foreground sees 0 only once the last sample is out.
    remaining_.store(Follow(sample, static_cast<uint16_t>(remaining - 1)),
                     std::memory_order_release);
  }
  pc_.Out(Pc::kInterruptControllerPort, Pc::kEndOfInterrupt);
}

uint16_t CodePlayer::Follow(uint8_t sample, uint16_t remaining) {
  const auto index = static_cast<uint16_t>(position_ - samples_ - 1);
  const uint16_t write = writes_++;
  if ((sample != SpaceSample) == mark_) return remaining;
  mark_ = !mark_;
  const MachineTime changed = pc_.LastLineChange();
  Note({changed, index, write});
  if (!guard_) return remaining;
  const CodeGuard::Next next = guard_->Changed(index, changed);
  if (!next.rest) return remaining;
  if (mark_) {  // the line rests from here
    pc_.Out(port_, SpaceSample);
    pc_.PokeScreen(0, SpaceSample);
    mark_ = false;
    Note({pc_.LastLineChange(), index, write});
  }
  position_ = samples_ + next.sample;
  return static_cast<uint16_t>(count_ - next.sample);
}

void CodePlayer::Note(const PlayedChange& change) {
  if (changes_.size() < changes_.capacity()) changes_.push_back(change);
}

}  // namespace corvane
