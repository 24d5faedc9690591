// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "charset/code_page.h"
#include "charset/utf8_translit.h"

namespace corvane {

/// The 15 lower-case and 15 upper-case Czech and Slovak accented letters (á č ď é ě í ň ó ř š ť
/// ú ů ý ž) as bytes of one code page, in the same order for every code page, so that position i
/// is the same letter everywhere. The plain letters drop the diacritics, so é and ě are both 'e'.
struct CodePageLetters {
  std::string_view lower;
  std::string_view upper;
};

/// The letters of `id`, 0 to 3.
const CodePageLetters& LettersOf(CodePageId id);

/// Entry n is the byte that replaces byte n.
using TranslitTable = std::array<uint8_t, 256>;

/// Fills all of `table`: every byte maps to itself, except the accented letters of `source`
/// (Latin2, Win1250 or Kamenicky), which map to the same letters of `target` (any id); from
/// Latin2 to Kamenicky the section sign maps too. Bytes below 0x80 always stay.
void BuildTranslitTable(TranslitTable& table, CodePageId source, CodePageId target);

/// Replaces every byte of `text` through `table`.
void Transliterate(const TranslitTable& table, std::string& text);

/// How the titles of a code page become plain text: the text each byte becomes, and the code
/// page's ellipsis byte, which becomes "..." where the title has room.
struct PlainTextTable {
  /// The Czech and Slovak letters as BuildTranslitTable maps them to PlainLetters; every other
  /// character of the code page as the one transliteration writes it (Utf8Translit::PlainForm:
  /// ß gives "ss", ł "l", a curly quote '\''); the byte itself where it has no plain form (the
  /// euro sign, the ellipsis) and below 0x80.
  std::array<std::string, 256> forms;
  /// The ellipsis byte, or -1 when the code page has none.
  int ellipsis = -1;
};

/// The plain text of `source` (Latin2, Win1250 or Kamenicky), through `translit`. False, with
/// `error` set, when ICU lacks the code page's converter.
bool BuildPlainText(PlainTextTable& plain, CodePageId source, const Utf8Translit& translit,
                    std::string& error);

/// `text` in plain text, at most 255 characters: every byte as its form, then each ellipsis as
/// "..." as long as the text stays within them, else as '.'. `cut`, when given, gets how many
/// characters of the plain text found no room.
void ToPlainText(const PlainTextTable& plain, std::string& text, size_t* cut = nullptr);

}  // namespace corvane
