#include "app/report_warnings.h"

#include <cstdio>
#include <set>

#include "app/deck_charset.h"
#include "app/title_cells.h"

namespace corvane {
namespace {

std::string Printable(std::string_view text) {
  std::string out;
  for (char c : text) {
    const auto byte = static_cast<uint8_t>(c);
    if (byte >= 0x20 && byte < 0x7F) {
      out += c;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", byte);
      out += hex;
    }
  }
  return out;
}

std::string Quoted(std::string_view text) {
  std::string quoted(1, '"');
  quoted += Printable(text);
  quoted += '"';
  return quoted;
}

std::string CharName(uint8_t c) {
  char name[8];
  if (c >= 0x20 && c < 0x7F) {
    std::snprintf(name, sizeof name, "'%c'", c);
  } else {
    std::snprintf(name, sizeof name, "0x%02X", c);
  }
  return name;
}

std::string ItemName(int item) {
  return item == 0 ? "the disc" : "track " + std::to_string(item);
}

/// One warning for the characters of `title` that the deck does not get as they are.
void WarnReplaced(int item, const std::string& title, bool keyboard_codes,
                  std::vector<std::string>& warnings) {
  std::set<uint8_t> replaced;
  for (char c : title) {
    const auto byte = static_cast<uint8_t>(c);
    if (CharOnDeck(byte, keyboard_codes) != c) replaced.insert(byte);
  }
  if (replaced.empty()) return;
  std::string names;
  for (uint8_t c : replaced) names += (names.empty() ? "" : ", ") + CharName(c);
  warnings.push_back(ItemName(item) + ": the deck gets " + names +
                     (keyboard_codes ? " as a space" : " as '?'") + " in " + Quoted(title));
}

void WarnStored(int item, const std::string& expected, const std::optional<std::string>& stored,
                std::vector<std::string>& warnings) {
  if (stored == expected) return;
  warnings.push_back(ItemName(item) + ": the deck stores " +
                     (stored ? Quoted(*stored) : std::string("no title")) + ", not " +
                     Quoted(expected));
}

void WarnTitles(const SimRun& run, std::vector<std::string>& warnings) {
  const bool keyboard_codes = run.settings.UseKeybRemoteCodes;
  for (const auto& [item, title] : run.typed_titles) {
    WarnReplaced(item, title, keyboard_codes, warnings);
    std::optional<std::string> stored = run.disc_title;
    if (item != 0) {
      const auto it = run.track_titles.find(item);
      stored = it == run.track_titles.end() ? std::nullopt : std::optional(it->second);
    }
    WarnStored(item, TitleOnDeck(title, keyboard_codes), stored, warnings);
  }
}

void WarnMerged(const SimRun& run, deck::DeckLog& log) {
  for (const deck::KeyPress& press : run.merged_presses) {
    const int codes = (press.frames + kFramesPerCode - 1) / kFramesPerCode;
    log.Warn(press.start, std::to_string(codes) + " equal codes of " + deck::KeyName(press.key) +
                              " merged into one press: a CommandDelay of " +
                              std::to_string(run.settings.CommandDelay) +
                              " ms leaves no pause between them");
  }
}

void WarnCells(const SimRun& run, std::vector<std::string>& warnings) {
  const int cells = DiscCells(run.disc_title, run.track_titles);
  if (cells <= kDiscTitleCells) return;
  warnings.push_back("the titles take " + std::to_string(cells) + " title cells, the disc has " +
                     std::to_string(kDiscTitleCells) + ": a real disc has no room for them all");
}

void Append(std::vector<std::string>& to, const std::vector<std::string>& from) {
  to.insert(to.end(), from.begin(), from.end());
}

}  // namespace

std::vector<std::string> ReportWarnings(const SimRun& run) {
  std::vector<std::string> warnings;
  WarnTitles(run, warnings);
  deck::DeckLog merged;
  WarnMerged(run, merged);
  Append(warnings, merged.texts());
  WarnCells(run, warnings);
  deck::DeckLog deck_log;
  for (const deck::DeckWarning& w : run.deck_warnings) deck_log.Warn(w.time, w.text);
  for (const std::string& text : deck_log.texts()) warnings.push_back(Printable(text));
  if (run.warnings_dropped > 0) {
    warnings.push_back("and " + std::to_string(run.warnings_dropped) + " more of these");
  }
  return warnings;
}

}  // namespace corvane
