// SPDX-License-Identifier: MIT
#include "driver/damage_remedy.h"

namespace corvane {

Remedy RemedyFor(KeyRole role, const CodeDamage* damage) {
  if (!damage) return Remedy::kNone;
  const CodeJudgement& last = damage->last();
  using Verdict = CodeJudgement::Verdict;
  if (last.verdict == Verdict::kRead) return Remedy::kNone;
  const bool lost = last.verdict == Verdict::kLost;
  const bool twice_at_most = !lost && last.other_codes.empty() && !last.may_miss;
  switch (role) {
    case KeyRole::kStop:
      return twice_at_most ? Remedy::kNone : Remedy::kAgain;
    case KeyRole::kSelection:
    case KeyRole::kOpenEntry:
      return Remedy::kFromStop;
    case KeyRole::kCharacter:
      return Remedy::kCheck;
    case KeyRole::kCloseEntry:
      if (twice_at_most) return Remedy::kNone;
      return lost || (last.other_codes.empty() && !last.may_repeat) ? Remedy::kAgain
                                                                    : Remedy::kCheck;
  }
  return Remedy::kCheck;
}

}  // namespace corvane
