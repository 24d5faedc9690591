// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <string>

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class Transliterator;
U_NAMESPACE_END

namespace corvane::titles {

/// A title as the deck will take it: corvane turns each line of a UTF-8 titles file into ASCII
/// with ICU's "Any-Latin; Latin-ASCII", and the disc's title cells hold those characters. So the
/// cells a title takes, and the number prefixes corvane will see, are judged on this form.
class DeckText {
 public:
  /// Throws std::runtime_error when ICU cannot build the transliterator (its data missing).
  DeckText();
  ~DeckText();
  DeckText(const DeckText&) = delete;
  DeckText& operator=(const DeckText&) = delete;

  /// `utf8` in the deck's characters; a character with no ASCII form becomes one '?'.
  std::string Ascii(const std::string& utf8) const;
  /// The number of characters the deck stores for `utf8`.
  int Length(const std::string& utf8) const { return static_cast<int>(Ascii(utf8).size()); }

 private:
  std::unique_ptr<icu::Transliterator> transliterator_;
};

/// A disc keeps its titles in 255 cells of 7 characters; every title takes whole cells.
inline constexpr int kDiscCells = 255;
inline constexpr int kCellChars = 7;

constexpr int Cells(int deck_chars) {
  return (deck_chars + kCellChars - 1) / kCellChars;
}

}  // namespace corvane::titles
