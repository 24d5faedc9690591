// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

namespace corvane::titles {

/// A code page a text may be written in, and the text read in it.
struct CodePageReading {
  std::string name;    ///< ICU's converter name, "windows-1250"
  int confidence = 0;  ///< ICU's detector's, 0 to 100; 0 for one it did not propose
  bool multibyte = false;
  std::string text;  ///< the text in UTF-8
};

/// How much in the UTF-8 `text` no title holds, as a text read in the wrong code page shows it:
/// characters beyond ASCII that are no letters next to a letter ("Pøíli¹ ¾lu»ou"), replacement
/// characters and controls, letters of two scripts in one word ("Пбbel"), and Latin words of four
/// letters or more without a letter of ASCII ("Ěîńęâŕ" is Russian in Windows-1251). 0 for a text
/// that reads as letters.
int Oddities(const std::string& text);

/// The legacy (Windows) code page of the language of a locale name such as "cs_CZ.UTF-8":
/// windows-1250 for Czech, Slovak, Polish, Hungarian, Slovene, Croatian, Romanian and their
/// neighbours, windows-1252 for the languages of western Europe, windows-1251 for the Cyrillic
/// ones, and so on. Empty for "C", "POSIX" and a language it does not know.
std::string LocaleCodePage(const std::string& locale);

/// LocaleCodePage of the locale in force: LC_ALL, else LC_CTYPE, else LANG.
std::string LocaleCodePageInForce();

/// The code pages worth reading a text in beside those ICU's detector proposes: the locale's,
/// Windows-1250 and Windows-1252 (ICU's detector judges short texts poorly).
std::vector<std::string> CodePagesToTry(const std::string& locale_code_page);

/// The likeliest reading, or nullptr when there is none: of the fewest Oddities, and of those the
/// locale's code page, then Windows-1250 or Windows-1252 (the one whose family, with ISO-8859-2 or
/// ISO-8859-1, the detector trusts more; Windows-1250 on a tie), then the other single-byte code
/// pages, then the multi-byte ones, each by the detector's confidence. So a multi-byte Asian code
/// page is never taken for text that reads as letters in a single-byte one.
const CodePageReading* LikeliestReading(const std::vector<CodePageReading>& readings,
                                        const std::string& locale_code_page);

}  // namespace corvane::titles
