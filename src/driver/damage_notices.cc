// SPDX-License-Identifier: MIT
#include "driver/damage_notices.h"

#include <algorithm>
#include <cstdio>

#include "platform/program_voice.h"
#include "remote/key_codes.h"

namespace corvane {
namespace {

using Verdict = CodeJudgement::Verdict;

constexpr size_t kKeyboardCharBits = 8;
constexpr size_t kCommandBits = 7;

std::string Quoted(char c) {
  const auto byte = static_cast<unsigned char>(c);
  if (byte < 0x20 || byte > 0x7E) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "'\\x%02X'", byte);
    return hex;
  }
  return std::string("'") + c + "'";
}

/// The value of the first `count` bits of `bits`, least significant first.
unsigned BitsValue(std::string_view bits, size_t count) {
  unsigned value = 0;
  for (size_t k = 0; k < count && k < bits.size(); ++k) value |= (bits[k] == '1' ? 1u : 0u) << k;
  return value;
}

/// The deck key a code without a character is, by name; one the program never sends by its
/// command number.
std::string KeyName(std::string_view bits) {
  if (bits == StopCode) return "the stop key";
  if (bits == AfterTrackCode) return "the key after the track number";
  if (bits == NameModeCode) return "the name-entry key";
  if (bits == TensCode) return "the tens key";
  if (bits == TitleModeCode) return "the title-mode key";
  if (bits == NumberModeCode) return "the number-mode key";
  for (int key = 1; key <= kTrackKeyCount; ++key) {
    if (bits == TrackKeyCode(key)) return "track key " + std::to_string(key);
  }
  return "the deck's key for command " + std::to_string(BitsValue(bits, kCommandBits));
}

/// The track a track key selects when it is pressed alone, if `bits` is one.
std::optional<int> TrackOfKey(std::string_view bits) {
  for (int key = 1; key <= kTrackKeyCount; ++key) {
    if (bits == TrackKeyCode(key)) return key;
  }
  return std::nullopt;
}

/// "track 4 "Anthem", character 'e' (code 57)".
std::string Where(const SentCode& code, int number) {
  std::string where;
  if (!code.title) {
    where = "the closing " + KeyName(code.bits).substr(4);
  } else {
    const RunTitle& title = *code.title;
    where =
        title.track == 0 ? std::string("the disc title") : "track " + std::to_string(title.track);
    where += " \"" + std::string(title.text) + "\", ";
    where += code.character && *code.character < title.text.size()
                 ? "character " + Quoted(title.text[*code.character])
                 : KeyName(code.bits);
  }
  return where + " (code " + std::to_string(number) + ")";
}

std::string Damaged(const CodeJudgement& play) {
  if (play.worst_stretch <= 0) return "damaged on the line";
  char ms[32];
  std::snprintf(ms, sizeof ms, "%.1f",
                static_cast<double>(ToNanoseconds(play.worst_stretch)) / 1e6);
  return std::string("damaged by a ") + ms + " ms stall";
}

/// The character a keyboard code types, if `bits` is one.
std::optional<char> KeyboardChar(std::string_view bits) {
  if (bits.size() != kKeyboardCharBits + KeybCodeSuffix.size() ||
      bits.substr(kKeyboardCharBits) != KeybCodeSuffix) {
    return std::nullopt;
  }
  return static_cast<char>(BitsValue(bits, kKeyboardCharBits));
}

/// What the deck may have done instead: "typed 'u' instead of 'e', or nothing".
std::string Instead(const SentCode& code, const CodeJudgement& play) {
  const std::optional<char> meant = code.character && code.title
                                        ? std::optional<char>(code.title->text[*code.character])
                                        : std::nullopt;
  std::vector<std::string> ways;
  for (const std::string& other : play.other_codes) {
    const std::optional<char> typed = KeyboardChar(other);
    if (typed) {
      ways.push_back("typed " + Quoted(*typed) + (meant ? " instead of " + Quoted(*meant) : ""));
    } else {
      ways.push_back("taken " + KeyName(other) + " instead");
    }
  }
  if (play.may_repeat)
    ways.push_back(meant ? "typed " + Quoted(*meant) + " twice" : "taken it twice");
  if (play.may_miss) ways.push_back(ways.empty() ? "missed it" : "nothing");
  std::string text = "the deck may have ";
  for (size_t i = 0; i < ways.size(); ++i) text += (i > 0 ? ", or " : "") + ways[i];
  return text;
}

/// What the program does about it, after what the deck may have done.
std::string Remedied(const SentCode& code) {
  switch (code.remedy) {
    case Remedy::kFromStop:
      return ", so the title's keys go again from the stop key";
    case Remedy::kAgain:
      return ", so it goes once more";
    case Remedy::kCheck:
      if (code.role == KeyRole::kCharacter || code.role == KeyRole::kCloseEntry || !code.title) {
        return "";
      }
      return "; tried " + std::to_string(kRepairsPerTitle + 1) +
             " times, so the title may have gone to another track or to the disc title";
    case Remedy::kNone:
      break;
  }
  return "";
}

/// A title's keys before its name entry.
bool BeforeEntry(KeyRole role) {
  return role == KeyRole::kStop || role == KeyRole::kSelection || role == KeyRole::kOpenEntry;
}

}  // namespace

std::vector<std::string> DamageLines(const SentCode& code, int number) {
  std::vector<std::string> lines;
  if (!code.damage) return lines;
  const std::string head = kCorvane.Message(Where(code, number)) + ": ";
  const std::vector<CodeJudgement>& plays = code.damage->plays;
  for (size_t i = 0; i + 1 < plays.size(); ++i) {
    lines.push_back(head + Damaged(plays[i]) + ", sent again");
  }
  const CodeJudgement& last = code.damage->last();
  if (last.verdict == Verdict::kLost) {
    lines.push_back(head + Damaged(last) + " every time it was sent (" +
                    std::to_string(plays.size()) + " times); the deck got nothing" +
                    Remedied(code));
  } else if (last.verdict == Verdict::kDoubtful && code.remedy != Remedy::kNone) {
    lines.push_back(head + Damaged(last) + "; " + Instead(code, last) + Remedied(code));
  }
  return lines;
}

void DamageNotices::OnTitleStart(const RunTitle& title) {
  current_ = TitleToCheck{title.track, std::string(title.text)};
}

void DamageNotices::OnCode(const SentCode& code) {
  ++codes_;
  const std::vector<std::string> lines = DamageLines(code, codes_);
  pending_.insert(pending_.end(), lines.begin(), lines.end());
  if (code.remedy == Remedy::kCheck && code.title) {
    Check(current_);
    if (BeforeEntry(code.role)) MayHaveGoneElsewhere(code);
  }
  if (!code.title) Flush();
}

void DamageNotices::MayHaveGoneElsewhere(const SentCode& code) {
  // The deck's state was unsure when the name entry opened: the title may have gone to the disc
  // (a track not selected), to the item the deck was at (no stop), or to another track.
  Check({0, current_.text});
  if (previous_) Check({previous_->track, current_.text});
  for (const std::string& other : code.damage->last().other_codes) {
    if (const std::optional<int> track = TrackOfKey(other)) {
      Check({static_cast<uint8_t>(*track), current_.text});
    }
  }
}

void DamageNotices::Check(const TitleToCheck& title) {
  const auto same_track = [&](const TitleToCheck& t) { return t.track == title.track; };
  if (std::find_if(to_check_.begin(), to_check_.end(), same_track) == to_check_.end()) {
    to_check_.push_back(title);
  }
}

void DamageNotices::OnTitleEnd(const RunTitle&) {
  previous_ = current_;
  Flush();
}

void DamageNotices::OnRunEnd(const RunEnd&) {
  Flush();
}

void DamageNotices::Flush() {
  for (const std::string& line : pending_) err_ << line << '\n';
  if (!pending_.empty()) err_ << std::flush;
  pending_.clear();
}

}  // namespace corvane
