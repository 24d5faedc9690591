// SPDX-License-Identifier: MIT
#include "app/report_warnings.h"

#include <cstdio>
#include <map>
#include <set>

#include "app/deck_charset.h"
#include "app/printable.h"
#include "app/title_cells.h"
#include "charset/code_page_chars.h"
#include "charset/code_pages.h"

namespace corvane {
namespace {

/// The character's byte, and for a byte of a code page what it is there ("0x80 (EURO SIGN)").
std::string CharName(uint8_t c, const CodePageChars* code_page) {
  char name[8];
  if (c >= 0x20 && c < 0x7F) {
    std::snprintf(name, sizeof name, "'%c'", c);
    return name;
  }
  std::snprintf(name, sizeof name, "0x%02X", c);
  const std::string unicode_name =
      code_page && c >= 0x80 ? CharacterName((*code_page)[c]) : std::string();
  return unicode_name.empty() ? name : std::string(name) + " (" + unicode_name + ")";
}

/// The characters of the code page the titles file was read in; none for UTF-8.
std::optional<CodePageChars> CodePageOf(const SimRun& run) {
  const std::optional<TitlesEncoding>& encoding = run.titles_notes.encoding;
  if (!encoding || !ReadThroughByteTable(encoding->code_page)) return std::nullopt;
  CodePageChars chars;
  std::string error;
  if (!CodePageCharacters(encoding->code_page, chars, error)) return std::nullopt;
  return chars;
}

std::string ItemName(int item) {
  return item == 0 ? "the disc" : "track " + std::to_string(item);
}

/// What the deck gets in place of a character: "a space", "'?'".
std::string AsWhat(char c) {
  return c == ' ' ? "a space" : CharName(static_cast<uint8_t>(c), nullptr);
}

/// One warning for the characters of `title` that the deck does not get as they are, grouped by
/// what it gets instead.
void WarnReplaced(int item, const std::string& title, bool keyboard_codes, const DeckProfile& deck,
                  const CodePageChars* code_page, std::vector<std::string>& warnings) {
  std::map<char, std::set<uint8_t>> replaced;
  for (char c : title) {
    const auto byte = static_cast<uint8_t>(c);
    const char stored = CharOnDeck(byte, keyboard_codes, deck);
    if (stored != c) replaced[stored].insert(byte);
  }
  if (replaced.empty()) return;
  std::string groups;
  for (const auto& [stored, bytes] : replaced) {
    std::string names;
    for (uint8_t c : bytes) names += (names.empty() ? "" : ", ") + CharName(c, code_page);
    groups += (groups.empty() ? "" : " and ") + names + " as " + AsWhat(stored);
  }
  warnings.push_back(ItemName(item) + ": the deck gets " + groups + " in " + Quoted(title));
}

/// A title longer than the deck keeps, and what it keeps of it.
void WarnCut(int item, const std::string& title, bool keyboard_codes, const DeckProfile& deck,
             std::vector<std::string>& warnings) {
  if (title.size() <= deck.TitleLength) return;
  warnings.push_back(ItemName(item) + ": the deck keeps " + std::to_string(deck.TitleLength) +
                     " of its " + std::to_string(title.size()) +
                     " characters: " + Quoted(TitleOnDeck(title, keyboard_codes, deck)));
}

/// The titles that pass the deck's title memory for a disc, in the order they go.
void WarnMemory(const SimRun& run, bool keyboard_codes, std::vector<std::string>& warnings) {
  const DeckProfile& deck = run.deck;
  if (deck.DiscLength == 0) return;
  size_t used = 0;
  std::string beyond;
  for (const auto& [item, title] : run.typed_titles) {
    used += TitleOnDeck(title, keyboard_codes, deck).size();
    if (used > deck.DiscLength) beyond += (beyond.empty() ? "" : ", ") + ItemName(item);
  }
  if (beyond.empty()) return;
  warnings.push_back("the titles take " + std::to_string(used) + " characters, the deck keeps " +
                     std::to_string(deck.DiscLength) + " for a disc: no room for " + beyond);
}

void WarnStored(int item, const std::string& expected, const std::optional<std::string>& stored,
                std::vector<std::string>& warnings) {
  if (stored == expected) return;
  warnings.push_back(ItemName(item) + ": the deck stores " +
                     (stored ? Quoted(*stored) : std::string("no title")) + ", not " +
                     Quoted(expected));
}

void WarnTitles(const SimRun& run, std::vector<std::string>& warnings) {
  const bool keyboard_codes = run.deck.TypesByKeyboard(run.settings.UseKeybRemoteCodes);
  const std::optional<CodePageChars> code_page = CodePageOf(run);
  for (const auto& [item, title] : run.typed_titles) {
    WarnReplaced(item, title, keyboard_codes, run.deck, code_page ? &*code_page : nullptr,
                 warnings);
    WarnCut(item, title, keyboard_codes, run.deck, warnings);
    std::optional<std::string> stored = run.disc_title;
    if (item != 0) {
      const auto it = run.track_titles.find(item);
      stored = it == run.track_titles.end() ? std::nullopt : std::optional(it->second);
    }
    WarnStored(item, TitleOnDeck(title, keyboard_codes, run.deck), stored, warnings);
  }
  WarnMemory(run, keyboard_codes, warnings);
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

/// The simulated PC has its deck on whatever address the program writes to; a real PC has a
/// parallel port of its own only at the standard addresses, and at another only on a card.
void WarnPort(const SimRun& run, std::vector<std::string>& warnings) {
  constexpr uint16_t kStandardPorts[] = {0x378, 0x278, 0x3BC};
  const uint16_t port = run.settings.PortLPT;
  for (uint16_t standard : kStandardPorts) {
    if (port == standard) return;
  }
  char hex[8];
  std::snprintf(hex, sizeof hex, "$%X", port);
  warnings.push_back(std::string("PortLPT is ") + hex +
                     ", where a PC has no parallel port of its own ($378, $278, $3BC): the "
                     "virtual deck takes the codes there, a real deck gets them only if a "
                     "parallel port (a PCI card's) has that address");
}

/// A run to its end that sends no title (an empty titles file, or one of comments) gives the
/// deck nothing but its stop codes: worth a word before it is sent.
void WarnNoTitle(const SimRun& run, std::vector<std::string>& warnings) {
  const bool titled = !run.typed_titles.empty() || run.disc_title || !run.track_titles.empty();
  if (run.how != RunEnd::How::kDone || titled) return;
  warnings.push_back(
      "no title is sent: the titles file holds none, so the deck gets only its stop codes");
}

void Append(std::vector<std::string>& to, const std::vector<std::string>& from) {
  to.insert(to.end(), from.begin(), from.end());
}

}  // namespace

/// A code page found from the bytes as a guess among readings that are alike.
void WarnEncoding(const SimRun& run, std::vector<std::string>& warnings) {
  const std::optional<TitlesEncoding>& encoding = run.titles_notes.encoding;
  if (!encoding || encoding->why != TitlesEncoding::Why::kFound) return;
  const std::string name = CodePageName(encoding->code_page);
  if (encoding->close) {
    warnings.push_back(std::string("the titles file was read as ") + name +
                       ", a close call: it reads as well in " + CodePageName(*encoding->close) +
                       ", as other letters; set CSCodePage to the code page it is written in");
  } else if (!encoding->reads_well) {
    warnings.push_back("the titles file reads as letters in no code page; it was read as " + name +
                       ", which reads it best: set CSCodePage to the code page it is written in");
  }
}

std::vector<std::string> ReportWarnings(const SimRun& run) {
  std::vector<std::string> warnings;
  WarnPort(run, warnings);
  WarnEncoding(run, warnings);
  WarnNoTitle(run, warnings);
  Append(warnings, TitleHints(run.titles_notes));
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
