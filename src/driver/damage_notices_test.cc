// SPDX-License-Identifier: MIT
#include "driver/damage_notices.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "remote/key_codes.h"

namespace corvane {
namespace {

using Verdict = CodeJudgement::Verdict;

/// One play that ended as `verdict`, stretched by `ms`, with what else the deck may have done.
CodeDamage Damage(Verdict verdict, double ms, std::vector<std::string> other = {},
                  bool miss = false, bool repeat = false, int plays = 1) {
  CodeJudgement play;
  play.verdict = verdict;
  play.worst_stretch = static_cast<MachineTime>(ms * kUnitsPerMillisecond);
  play.other_codes = std::move(other);
  play.may_miss = miss;
  play.may_repeat = repeat;
  CodeDamage damage;
  for (int i = 1; i < plays; ++i) {
    CodeJudgement lost = play;
    lost.verdict = Verdict::kLost;
    damage.plays.push_back(lost);
  }
  damage.plays.push_back(play);
  return damage;
}

std::string Keyboard(char c) {
  std::string bits;
  for (int k = 0; k < 8; ++k) bits += (c >> k) & 1 ? '1' : '0';
  return bits + std::string(KeybCodeSuffix);
}

TEST(DamageNoticesTest, LinesNameKeysAndCharactersAndWhatIsDone) {
  const RunTitle title{4, "Anthem", 5, 5};
  struct Case {
    const char* name;
    std::string bits;
    const RunTitle* title;
    std::optional<size_t> character;
    CodeDamage damage;
    KeyRole role;
    Remedy remedy;
    std::vector<std::string> lines;
  };
  const std::string head = "corvane: track 4 \"Anthem\", ";
  const Case cases[] = {
      {"another character",
       Keyboard('h'),
       &title,
       3,
       Damage(Verdict::kDoubtful, 0.6, {Keyboard('g')}),
       KeyRole::kCharacter,
       Remedy::kCheck,
       {head + "character 'h' (code 9): damaged by a 0.6 ms stall; the deck may have typed 'g' "
               "instead of 'h'"}},
      {"another track key: again from the stop",
       std::string(TrackKeyCode(4)),
       &title,
       std::nullopt,
       Damage(Verdict::kDoubtful, 0.9, {std::string(TrackKeyCode(5))}),
       KeyRole::kSelection,
       Remedy::kFromStop,
       {head + "track key 4 (code 9): damaged by a 0.9 ms stall; the deck may have taken track "
               "key 5 instead, so the title's keys go again from the stop key"}},
      {"a key the program never sends, by its command",
       std::string(NameModeCode),
       &title,
       std::nullopt,
       Damage(Verdict::kDoubtful, 0.6, {"101111011110"}, true),
       KeyRole::kCloseEntry,
       Remedy::kCheck,
       {head + "the name-entry key (code 9): damaged by a 0.6 ms stall; the deck may have taken "
               "the deck's key for command 61 instead, or nothing"}},
      {"a doubt that does no harm is not told",
       std::string(StopCode),
       &title,
       std::nullopt,
       Damage(Verdict::kDoubtful, 3, {}, false, true),
       KeyRole::kStop,
       Remedy::kNone,
       {}},
      {"the closing stop lost every time goes once more",
       std::string(StopCode),
       nullptr,
       std::nullopt,
       Damage(Verdict::kLost, 3, {}, false, false, 4),
       KeyRole::kStop,
       Remedy::kAgain,
       {"corvane: the closing stop key (code 9): damaged by a 3.0 ms stall, sent again",
        "corvane: the closing stop key (code 9): damaged by a 3.0 ms stall, sent again",
        "corvane: the closing stop key (code 9): damaged by a 3.0 ms stall, sent again",
        "corvane: the closing stop key (code 9): damaged by a 3.0 ms stall every time it was "
        "sent (4 times); the deck got nothing, so it goes once more"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SentCode code{c.bits, c.title, c.character, &c.damage, c.role, c.remedy};
    EXPECT_EQ(DamageLines(code, 9), c.lines);
  }
}

TEST(DamageNoticesTest, AnUnsureTitleEntryListsEveryTitleTheDeckMayHaveWrittenInstead) {
  std::ostringstream err;
  DamageNotices notices(err);
  const RunTitle first{2, "Two", 2, 2};
  const RunTitle second{4, "Four", 3, 3};
  notices.OnTitleStart(first);
  notices.OnTitleEnd(first);
  notices.OnTitleStart(second);
  const CodeDamage damage = Damage(Verdict::kDoubtful, 0.9, {std::string(TrackKeyCode(5))});
  notices.OnCode(
      {TrackKeyCode(4), &second, std::nullopt, &damage, KeyRole::kSelection, Remedy::kCheck});
  notices.OnTitleEnd(second);
  // The title itself, the disc (no track selected), the track the deck was at (no stop), and
  // the track of the key it may have taken.
  EXPECT_EQ(notices.titles_to_check(),
            (std::vector<TitleToCheck>{{4, "Four"}, {0, "Four"}, {2, "Four"}, {5, "Four"}}));
  EXPECT_NE(err.str().find("so the title may have gone to another track or to the disc title"),
            std::string::npos);
}

}  // namespace
}  // namespace corvane
