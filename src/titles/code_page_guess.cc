// SPDX-License-Identifier: MIT
#include "titles/code_page_guess.h"

#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/uscript.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <tuple>

namespace corvane::titles {
namespace {

constexpr const char* kWindows1250 = "windows-1250";
constexpr const char* kWindows1252 = "windows-1252";

bool IsControlOrReplacement(UChar32 c) {
  return c == 0xFFFD || c == 0x1A || (c >= 0x80 && c <= 0x9F);
}

UScriptCode ScriptOf(UChar32 c) {
  UErrorCode status = U_ZERO_ERROR;
  const UScriptCode script = uscript_getScript(c, &status);
  return U_SUCCESS(status) ? script : USCRIPT_COMMON;
}

/// Follows the letters of one word: their scripts and whether one is ASCII.
struct Word {
  int letters = 0;
  bool ascii = false;
  bool mixed = false;
  UScriptCode script = USCRIPT_COMMON;

  void Add(UChar32 c) {
    ++letters;
    ascii = ascii || c < 0x80;
    const UScriptCode of = ScriptOf(c);
    if (of == USCRIPT_COMMON || of == USCRIPT_INHERITED) return;
    if (script != USCRIPT_COMMON && of != script) mixed = true;
    script = of;
  }
  /// 1 when the word is one no title holds, else 0.
  int Odd() const {
    constexpr int kLongWord = 4;
    return mixed || (script == USCRIPT_LATIN && letters >= kLongWord && !ascii) ? 1 : 0;
  }
};

/// The family of a Windows code page: its ISO counterpart, which ICU's detector names instead
/// when the text has no byte from 0x80 to 0x9F.
int FamilyConfidence(const std::vector<CodePageReading>& readings, std::string_view windows,
                     std::string_view iso) {
  int confidence = 0;
  for (const CodePageReading& reading : readings) {
    if (reading.name == windows || reading.name == iso) {
      confidence = std::max(confidence, reading.confidence);
    }
  }
  return confidence;
}

struct LanguagePage {
  std::string_view languages;  // space-separated ISO 639-1 codes
  const char* code_page;
};

constexpr LanguagePage kLanguagePages[] = {
    {"cs sk pl hu sl hr bs sq ro", kWindows1250},
    {"en de fr es it pt nl da sv nb nn no fi is ga ca eu gl af sw id ms", kWindows1252},
    {"ru uk be bg mk sr kk ky tg mn", "windows-1251"},
    {"el", "windows-1253"},
    {"tr az", "windows-1254"},
    {"he yi", "windows-1255"},
    {"ar fa ur", "windows-1256"},
    {"et lv lt", "windows-1257"},
    {"vi", "windows-1258"},
    {"th", "windows-874"},
    {"ja", "Shift_JIS"},
    {"ko", "EUC-KR"},
};

}  // namespace

int Oddities(const std::string& text) {
  const icu::UnicodeString chars = icu::UnicodeString::fromUTF8(text);
  int odd = 0;
  UChar32 before = ' ';
  Word word;
  for (int32_t i = 0; i < chars.length(); i = chars.moveIndex32(i, 1)) {
    const UChar32 c = chars.char32At(i);
    const int32_t next_at = chars.moveIndex32(i, 1);
    const UChar32 after = next_at < chars.length() ? chars.char32At(next_at) : ' ';
    if (IsControlOrReplacement(c)) {
      ++odd;
    } else if (c >= 0x80 && !u_isalpha(c) && (u_isalpha(before) || u_isalpha(after))) {
      ++odd;
    }
    if (u_isalpha(c)) {
      word.Add(c);
    } else {
      odd += word.Odd();
      word = {};
    }
    before = c;
  }
  return odd + word.Odd();
}

std::string LocaleCodePage(const std::string& locale) {
  const std::string language = locale.substr(0, locale.find_first_of("_.@"));
  if (language == "zh") {
    const bool traditional =
        locale.find("_TW") != std::string::npos || locale.find("_HK") != std::string::npos;
    return traditional ? "Big5" : "GB18030";
  }
  if (language == "sr" && locale.find("@latin") != std::string::npos) return kWindows1250;
  if (language.size() != 2) return {};
  for (const LanguagePage& page : kLanguagePages) {
    for (size_t at = page.languages.find(language); at != std::string_view::npos;
         at = page.languages.find(language, at + 1)) {
      const bool whole = (at == 0 || page.languages[at - 1] == ' ') &&
                         (at + 2 == page.languages.size() || page.languages[at + 2] == ' ');
      if (whole) return page.code_page;
    }
  }
  return {};
}

std::string LocaleCodePageInForce() {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return LocaleCodePage(value);
  }
  return {};
}

std::vector<std::string> CodePagesToTry(const std::string& locale_code_page) {
  std::vector<std::string> pages = {kWindows1250, kWindows1252};
  if (!locale_code_page.empty()) pages.insert(pages.begin(), locale_code_page);
  return pages;
}

const CodePageReading* LikeliestReading(const std::vector<CodePageReading>& readings,
                                        const std::string& locale_code_page) {
  const bool western_first = FamilyConfidence(readings, kWindows1252, "ISO-8859-1") >
                             FamilyConfidence(readings, kWindows1250, "ISO-8859-2");
  const auto rank = [&](const CodePageReading& reading) {
    int preference = reading.multibyte ? 4 : 3;
    if (reading.name == kWindows1250) preference = western_first ? 2 : 1;
    if (reading.name == kWindows1252) preference = western_first ? 1 : 2;
    if (reading.name == locale_code_page) preference = 0;
    return std::make_tuple(Oddities(reading.text), preference, -reading.confidence);
  };
  const CodePageReading* best = nullptr;
  std::tuple<int, int, int> best_rank;
  for (const CodePageReading& reading : readings) {
    const std::tuple<int, int, int> this_rank = rank(reading);
    if (best == nullptr || this_rank < best_rank) best = &reading, best_rank = this_rank;
  }
  return best;
}

}  // namespace corvane::titles
