// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <string>

namespace corvane {
class Utf8Translit;
}  // namespace corvane

namespace corvane::titles {

/// A title as the deck will take it: corvane turns each line of a UTF-8 titles file into ASCII
/// with its one transliteration (Utf8Translit), and the disc's title cells hold those
/// characters. So the
/// cells a title takes, and the number prefixes corvane will see, are judged on this form.
class DeckText {
 public:
  /// Throws std::runtime_error when ICU cannot build the transliterator (its data missing).
  DeckText();
  ~DeckText();
  DeckText(const DeckText&) = delete;
  DeckText& operator=(const DeckText&) = delete;

  /// `utf8` in the deck's characters, at most 255 of them; a character with no ASCII form
  /// becomes one '?'.
  std::string Ascii(const std::string& utf8) const;
  /// The number of characters `utf8` has in the deck's, also beyond the 255 a line keeps.
  int Length(const std::string& utf8) const;

 private:
  std::unique_ptr<Utf8Translit> translit_;
};

/// A disc keeps its titles in 255 cells of 7 characters; every title takes whole cells.
inline constexpr int kDiscCells = 255;
inline constexpr int kCellChars = 7;

constexpr int Cells(int deck_chars) {
  return (deck_chars + kCellChars - 1) / kCellChars;
}

}  // namespace corvane::titles
