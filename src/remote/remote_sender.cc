// SPDX-License-Identifier: MIT
#include "remote/remote_sender.h"

#include <algorithm>
#include <optional>

#include "remote/frame_builder.h"

namespace corvane {
namespace {

/// The pause before a lost play goes out again: longer than the deck's press gap, so that the
/// deck cannot take it for the lost play's press held.
uint16_t ResendPause(const PressModel& press) {
  const MachineTime gap = press.gap_units * CodePlayer::SampleDivisor * kUnitsPerCycle;
  const auto gap_ms = static_cast<int>(gap / kUnitsPerMillisecond) + 1;
  return static_cast<uint16_t>(std::max<int>(RemoteSender::kResendPauseMs, gap_ms));
}

}  // namespace

RemoteSender::RemoteSender(Dos& dos, const uint16_t& command_delay, CodePlayer& player)
    : dos_(dos), command_delay_(command_delay), player_(player) {}

void RemoteSender::SendCode(std::string_view code) {
  SendShaped(code, {kFrameRepetitions, command_delay_, {}});
}

void RemoteSender::SendShaped(std::string_view code, const CodeShape& shape) {
  // Built before the wait: the player takes one sample per tick and must find them all ready.
  const SampleSequence sequence = BuildSampleSequence(code, shape.frames);
  std::optional<CodeGuard> guard;
  if (IsJudged(code)) guard.emplace(code, shape.frames, shape.press);
  dos_.Delay(shape.pause_ms);
  damage_.plays.clear();
  damaged_ = false;
  for (int play = 0;; ++play) {
    player_.PlaySamples(sequence.data(), sequence.count, guard ? &*guard : nullptr);
    if (!guard) return;
    CodeJudgement judgement = JudgeCode(code, player_.line_changes(), shape.frames, shape.press);
    const CodeJudgement::Verdict verdict = judgement.verdict;
    if (verdict == CodeJudgement::Verdict::kRead && play == 0) return;
    damage_.plays.push_back(std::move(judgement));
    damaged_ = true;
    if (verdict != CodeJudgement::Verdict::kLost || play == kMaxResends) return;
    dos_.Delay(ResendPause(shape.press));
  }
}

}  // namespace corvane
