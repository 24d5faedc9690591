// SPDX-License-Identifier: MIT
#include "titles/disc_fit.h"

#include <algorithm>
#include <numeric>
#include <optional>

namespace corvane::titles {
namespace {

/// Runs of spaces made one, no spaces at the ends, and no dangling separator (" -", ",") at the
/// end where a cut left one.
std::string Tidy(const std::string& text) {
  std::string tidy;
  for (char c : text) {
    if (c != ' ' || (!tidy.empty() && tidy.back() != ' ')) tidy += c;
  }
  while (!tidy.empty() && std::string_view(" -,:;/&").find(tidy.back()) != std::string::npos) {
    tidy.pop_back();
  }
  return tidy;
}

/// The text without its last bracketed part, or nothing when it has none.
std::optional<std::string> DropLastBracket(const std::string& text) {
  for (size_t close = text.size(); close-- > 0;) {
    if (text[close] != ')' && text[close] != ']') continue;
    const size_t open = text.rfind(text[close] == ')' ? '(' : '[', close);
    if (open == std::string::npos) continue;
    return Tidy(text.substr(0, open) + " " + text.substr(close + 1));
  }
  return std::nullopt;
}

/// The text without its last UTF-8 character.
std::string DropLastCharacter(std::string text) {
  while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80) {
    text.pop_back();
  }
  if (!text.empty()) text.pop_back();
  return text;
}

}  // namespace

std::string Shorten(const std::string& title, const std::function<bool(const std::string&)>& fits,
                    bool cut_words) {
  std::string text = title;
  if (fits(text)) return text;
  while (const std::optional<std::string> shorter = DropLastBracket(text)) {
    text = *shorter;
    if (fits(text)) return text;
  }
  if (!cut_words) return title;
  for (size_t space = text.rfind(' '); space != std::string::npos; space = text.rfind(' ')) {
    text = Tidy(text.substr(0, space));
    if (fits(text)) return text;
  }
  while (!text.empty()) {
    text = Tidy(DropLastCharacter(text));
    if (fits(text)) return text;
  }
  return title;
}

int DiscCells(const std::vector<DiscTitle>& titles, const DeckText& deck) {
  int cells = 0;
  for (const DiscTitle& one : titles) cells += Cells(deck.Length(one.title));
  return cells;
}

namespace {

/// Shortens titles, longest first, by one cell each time, until the disc fits or no title can
/// be shortened in this way. `lengths` are the titles' deck lengths and follow every change. A
/// title that could not be shortened is not tried again: its text and its cells are the same,
/// and so would be the answer (without this, every cell taken off tried every title again).
void ShortenLongest(std::vector<DiscTitle>& titles, std::vector<int>& lengths, const DeckText& deck,
                    bool cut_words) {
  std::vector<bool> stuck(titles.size(), false);
  std::vector<size_t> order(titles.size());
  while (std::accumulate(lengths.begin(), lengths.end(), 0,
                         [](int sum, int length) { return sum + Cells(length); }) > kDiscCells) {
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return lengths[a] > lengths[b]; });
    bool shortened = false;
    for (size_t i : order) {
      if (stuck[i]) continue;
      const int cells = Cells(lengths[i]);
      const std::string shorter = Shorten(
          titles[i].title,
          [&](const std::string& text) {
            return !text.empty() && Cells(deck.Length(text)) < cells;
          },
          cut_words);
      if (shorter == titles[i].title) {
        stuck[i] = true;
        continue;
      }
      titles[i].title = shorter;
      lengths[i] = deck.Length(shorter);
      shortened = true;
      break;
    }
    if (!shortened) return;
  }
}

}  // namespace

bool FitDisc(std::vector<DiscTitle>& titles, const DeckText& deck,
             std::vector<FitChange>& changes) {
  const auto titled = std::count_if(titles.begin(), titles.end(),
                                    [](const DiscTitle& one) { return !one.title.empty(); });
  if (titled > kDiscCells) return false;
  const std::vector<DiscTitle> before = titles;
  std::vector<int> lengths;
  for (const DiscTitle& one : titles) lengths.push_back(deck.Length(one.title));
  ShortenLongest(titles, lengths, deck, false);
  ShortenLongest(titles, lengths, deck, true);
  for (size_t i = 0; i < titles.size(); ++i) {
    if (titles[i].title != before[i].title) {
      changes.push_back({titles[i].where, before[i].title, titles[i].title});
    }
  }
  return true;
}

}  // namespace corvane::titles
