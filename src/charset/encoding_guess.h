// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "charset/code_page.h"

namespace corvane {

/// How much in the UTF-8 `text` no title holds, as a text read in the wrong code page shows it:
/// characters beyond ASCII that are no letters next to a letter ("Pøíli¹ ¾lu»ou"), replacement
/// characters, controls and private-use characters, letters of two scripts in one word that are
/// not written together ("Пбbel"; Han goes with kana), a capital beyond ASCII after a small
/// letter in one word ("лБФАЭБ" is KOI8-R read as Windows-1251), a word that begins with a
/// Cyrillic letter no word begins with ("ъ", "ь", "ы"), a mark left on a Latin, Greek or
/// Cyrillic letter once the text is composed (an Arabic vowel sign on a "P"), box drawing,
/// arrows, technical signs and half-width katakana, and Latin words of four letters or more
/// without a letter of ASCII ("Ěîńęâŕ" is Russian in Windows-1250). 0 for a text that reads as
/// letters.
int Oddities(std::string_view text);

/// How unlikely the letters of the UTF-8 `text` are, though each is a letter: how many of its
/// Latin letters beyond ASCII no one language writes together (0 when one language has them
/// all, as "Píseň o lásce" Czech; 1 for "Píseò o lásce", Windows-1250 read as Windows-1252, as
/// ò is Italian and ň Czech), the words no Greek or Icelandic writes ("ίμωθκ" ends in κ,
/// "Iþýk" has a þ inside), and letters where their language never writes them ("Oů": ů after a
/// vowel; "Nińo": ń before one).
int ForeignLetters(std::string_view text);

/// The code pages that the language of a locale name such as "cs_CZ.UTF-8" writes its files
/// in, its Windows code page first: Windows-1250, ISO-8859-2, DOS 852 and Kamenicky for Czech;
/// Windows-1251, KOI8-R and DOS 866 for Russian; Shift_JIS and EUC-JP for Japanese; and so on.
/// Empty for "C", "POSIX" and a language it does not know.
std::vector<CodePageId> LocaleCodePages(std::string_view locale);

/// The locale in force, by the variables' rule: LC_ALL, else LC_CTYPE, else LANG. `env` gives a
/// variable's value, empty when it is not set.
template <typename Env>
std::string LocaleInForce(const Env& env) {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    std::string value = env(variable);
    if (!value.empty()) return value;
  }
  return {};
}

/// The encoding of a text file, chosen once for the whole file from its bytes.
struct EncodingGuess {
  CodePageId code_page = Win1250;
  /// False when the bytes cannot tell: plain ASCII, which every code page reads alike.
  bool from_bytes = false;
  /// Whether the text reads as letters in it (no Oddities).
  bool reads_well = true;
  /// Another code page that reads the text as well but as another text, when the choice came
  /// down to the detector's statistics or the order of preference: a close call.
  std::optional<CodePageId> close;
};

/// The likeliest encoding of `head`, the start of a file (`more_follows`: only its start, so a
/// character cut off at its end does not count). Well-formed UTF-8 that reads as a title's text
/// (ReadsAsUtf8) is UTF-8. Else every code page reads it, and the best reading wins: the fewest
/// Oddities, then the fewest ForeignLetters, then a code page of the locale's language
/// (`locale`, as LocaleCodePages; a multi-byte one yields to a common single-byte one that
/// reads as well), then the tier of the code page (those saved today before the DOS and rarer
/// ones), then within a tier the one the statistical detector (uchardet) names, then the order
/// of preference (UTF-8, Windows-1250, Windows-1252, Windows-1251, KOI8-R, ...). Only the lines
/// beyond ASCII are read, up to 16 KiB of them. Of the code pages that read the bytes as the
/// same text, Windows-1250 is named where it is one, so a file that cannot tell is Windows-1250.
EncodingGuess GuessEncoding(std::string_view head, bool more_follows, std::string_view locale);

}  // namespace corvane
