// SPDX-License-Identifier: MIT
#include "remote/remote_sender.h"

#include <optional>

#include "remote/frame_builder.h"

namespace corvane {

RemoteSender::RemoteSender(Dos& dos, const uint16_t& command_delay, CodePlayer& player)
    : dos_(dos), command_delay_(command_delay), player_(player) {}

void RemoteSender::SendCode(std::string_view code) {
  // Built before the wait: the player takes one sample per tick and must find them all ready.
  const SampleSequence sequence = BuildSampleSequence(code);
  std::optional<CodeGuard> guard;
  if (IsJudged(code)) guard.emplace(code);
  dos_.Delay(command_delay_);
  damage_.plays.clear();
  damaged_ = false;
  for (int play = 0;; ++play) {
    player_.PlaySamples(sequence.data(), sequence.count, guard ? &*guard : nullptr);
    if (!guard) return;
    CodeJudgement judgement = JudgeCode(code, player_.line_changes());
    const CodeJudgement::Verdict verdict = judgement.verdict;
    if (verdict == CodeJudgement::Verdict::kRead && play == 0) return;
    damage_.plays.push_back(std::move(judgement));
    damaged_ = true;
    if (verdict != CodeJudgement::Verdict::kLost || play == kMaxResends) return;
    dos_.Delay(kResendPauseMs);
  }
}

}  // namespace corvane
