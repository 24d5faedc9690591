// SPDX-License-Identifier: MIT
#include "charset/japanese_reading.h"

extern "C" {
#include <libkakasi.h>
}

#include <unicode/ucnv.h>
#include <unicode/uscript.h>
#include <unicode/utf8.h>

#include <mutex>
#include <vector>

namespace corvane {

namespace {

UScriptCode ScriptOf(UChar32 c) {
  UErrorCode status = U_ZERO_ERROR;
  const UScriptCode script = uscript_getScript(c, &status);
  return U_SUCCESS(status) ? script : USCRIPT_COMMON;
}

bool IsKana(UChar32 c) {
  const UScriptCode script = ScriptOf(c);
  return script == USCRIPT_HIRAGANA || script == USCRIPT_KATAKANA;
}

/// A character of a Japanese run: Han, kana, the prolonged sound mark, the iteration mark.
bool IsJapanese(UChar32 c) {
  return IsKana(c) || ScriptOf(c) == USCRIPT_HAN || c == 0x30FC || c == 0x3005;
}

template <typename Test>
bool Holds(std::string_view text, Test test) {
  const auto* s = reinterpret_cast<const uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  for (int32_t i = 0; i < length;) {
    UChar32 c = 0;
    U8_NEXT(s, i, length, c);
    if (c >= 0 && test(c)) return true;
  }
  return false;
}

/// `text` converted between two of ICU's converters.
bool Convert(const char* to, const char* from, std::string_view text, std::string& out) {
  UErrorCode status = U_ZERO_ERROR;
  out.assign(text.size() * 4 + 16, '\0');
  const int32_t n = ucnv_convert(to, from, out.data(), static_cast<int32_t>(out.size()),
                                 text.data(), static_cast<int32_t>(text.size()), &status);
  if (U_FAILURE(status)) return false;
  out.resize(static_cast<size_t>(n));
  return true;
}

/// `text` in EUC-JP; false when a character has no form there (it does not come back).
bool ToEucJp(std::string_view text, std::string& euc) {
  std::string back;
  return Convert("EUC-JP", "UTF-8", text, euc) && Convert("UTF-8", "EUC-JP", euc, back) &&
         back == text;
}

/// Particles stand apart; any other single kana that KAKASI set apart belongs to the word
/// before it ("むい て" is "むいて", "あるこ う" "あるこう").
bool StandsApart(std::string_view piece) {
  static const std::vector<std::string_view> kParticles = {"は", "を", "が", "に", "の", "で",
                                                           "と", "も", "へ", "や", "か"};
  const bool one_kana = piece.size() == 3;
  if (!one_kana) return true;
  for (const std::string_view particle : kParticles) {
    if (piece == particle) return true;
  }
  return false;
}

std::string Joined(std::string_view spaced) {
  std::string out;
  while (!spaced.empty()) {
    const size_t end = spaced.find(' ');
    const std::string_view piece = spaced.substr(0, end);
    if (!piece.empty()) {
      if (!out.empty() && StandsApart(piece)) out += ' ';
      out += piece;
    }
    spaced.remove_prefix(end == std::string_view::npos ? spaced.size() : end + 1);
  }
  return out;
}

std::mutex& KakasiLock() {
  static std::mutex lock;
  return lock;
}

/// One run of Japanese in hiragana, through KAKASI: kanji to hiragana, words apart.
std::string ReadRun(std::string_view run) {
  std::string euc;
  if (!ToEucJp(run, euc)) return std::string(run);
  const std::lock_guard<std::mutex> hold(KakasiLock());
  static const bool ready = [] {
    char program[] = "kakasi", kanji[] = "-JH", spaced[] = "-s", in[] = "-ieuc", out[] = "-oeuc";
    char* argv[] = {program, kanji, spaced, in, out};
    return kakasi_getopt_argv(5, argv) == 0;
  }();
  if (!ready) return std::string(run);
  char* read = kakasi_do(euc.data());
  if (read == nullptr) return std::string(run);
  std::string utf8;
  const bool converted = Convert("UTF-8", "EUC-JP", read, utf8);
  kakasi_free(read);
  return converted ? Joined(utf8) : std::string(run);
}

}  // namespace

bool HasKana(std::string_view text) {
  return Holds(text, IsKana);
}

bool HasHan(std::string_view text) {
  return Holds(text, [](UChar32 c) { return ScriptOf(c) == USCRIPT_HAN; });
}

std::string KanjiAsHiragana(std::string_view text) {
  std::string out;
  const auto* s = reinterpret_cast<const uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  int32_t run_start = -1;
  for (int32_t i = 0; i <= length;) {
    const int32_t at = i;
    UChar32 c = -1;
    if (i < length) U8_NEXT(s, i, length, c);
    const bool japanese = c >= 0 && IsJapanese(c);
    if (japanese && run_start < 0) run_start = at;
    if (!japanese) {
      if (run_start >= 0) {
        out += ReadRun(
            text.substr(static_cast<size_t>(run_start), static_cast<size_t>(at - run_start)));
        run_start = -1;
      }
      if (at == length) break;
      out.append(text.substr(static_cast<size_t>(at), static_cast<size_t>(i - at)));
    }
  }
  return out;
}

}  // namespace corvane
