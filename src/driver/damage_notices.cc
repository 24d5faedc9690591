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

std::string Quoted(char c) {
  const auto byte = static_cast<unsigned char>(c);
  if (byte < 0x20 || byte > 0x7E) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "'\\x%02X'", byte);
    return hex;
  }
  return std::string("'") + c + "'";
}

/// The deck key a code without a character is, by name.
std::string KeyName(std::string_view bits) {
  if (bits == StopCode) return "the stop key";
  if (bits == AfterTrackCode) return "the key after the track number";
  if (bits == NameModeCode) return "the name-entry key";
  if (bits == TensCode) return "the tens key";
  for (int key = 1; key <= kTrackKeyCount; ++key) {
    if (bits == TrackKeyCode(key)) return "track key " + std::to_string(key);
  }
  return "key code " + std::string(bits);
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
  unsigned value = 0;
  for (size_t k = 0; k < kKeyboardCharBits; ++k) value |= (bits[k] == '1' ? 1u : 0u) << k;
  return static_cast<char>(value);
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
                    std::to_string(plays.size()) + " times); the deck got nothing");
  } else if (last.verdict == Verdict::kDoubtful) {
    lines.push_back(head + Damaged(last) + "; " + Instead(code, last));
  }
  return lines;
}

void DamageNotices::OnCode(const SentCode& code) {
  ++codes_;
  const std::vector<std::string> lines = DamageLines(code, codes_);
  pending_.insert(pending_.end(), lines.begin(), lines.end());
  if (code.damage && code.damage->last().verdict != Verdict::kRead && code.title) {
    Check(*code.title);
  }
  if (!code.title) Flush();
}

void DamageNotices::Check(const RunTitle& title) {
  const TitleToCheck entry{title.track, std::string(title.text)};
  if (std::find(to_check_.begin(), to_check_.end(), entry) == to_check_.end()) {
    to_check_.push_back(entry);
  }
}

void DamageNotices::OnTitleEnd(const RunTitle&) {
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
