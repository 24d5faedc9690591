// SPDX-License-Identifier: MIT
#include "charset/title_text.h"

#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/uscript.h>
#include <unicode/uset.h>
#include <unicode/uspoof.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <vector>

#include "charset/utf8_text.h"

namespace corvane {

namespace {

/// Whether a character of a title may be `c`, by its kind alone.
bool AssignedForText(UChar32 c) {
  constexpr UChar32 kPictographsFirst = 0x1F000, kPictographsLast = 0x1FAFF;
  switch (u_charType(c)) {
    case U_CONTROL_CHAR:
      return c < 0x80;
    case U_PRIVATE_USE_CHAR:
    case U_SURROGATE:
      return false;
    case U_UNASSIGNED:
      return c >= kPictographsFirst && c <= kPictographsLast;
    default:
      return true;
  }
}

bool IsLetter(UChar32 c) {
  return (U_GET_GC_MASK(c) & U_GC_L_MASK) != 0;
}

bool IsMark(UChar32 c) {
  return (U_GET_GC_MASK(c) & U_GC_M_MASK) != 0;
}

/// Numbers and format characters (the joiners) go on with a word; anything else ends it.
bool ContinuesWord(UChar32 c) {
  return (U_GET_GC_MASK(c) & (U_GC_N_MASK | U_GC_CF_MASK)) != 0;
}

/// Marks that go with any character: variation selectors (emoji) and enclosing marks (keycaps).
bool GoesWithAnything(UChar32 c) {
  return (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF) ||
         u_charType(c) == U_ENCLOSING_MARK;
}

void AppendUtf16(std::vector<UChar>& out, UChar32 c) {
  UChar units[2];
  int32_t n = 0;
  U16_APPEND_UNSAFE(units, n, c);
  out.insert(out.end(), units, units + n);
}

/// `text` as ICU's normalizer `form` writes it; empty when it fails.
std::vector<UChar> Normalized(const UNormalizer2* form, const std::vector<UChar>& text) {
  UErrorCode status = U_ZERO_ERROR;
  std::vector<UChar> out(text.size() * 4 + 8);
  const int32_t length = unorm2_normalize(form, text.data(), static_cast<int32_t>(text.size()),
                                          out.data(), static_cast<int32_t>(out.size()), &status);
  if (U_FAILURE(status)) return {};
  out.resize(static_cast<size_t>(length));
  return out;
}

/// A letter of the characters in modern use, or one whose compatibility form is (a full-width
/// letter, a mathematical one).
bool InModernUse(UChar32 c) {
  UErrorCode status = U_ZERO_ERROR;
  const USet* recommended = uspoof_getRecommendedSet(&status);
  const UNormalizer2* nfkc = unorm2_getNFKCInstance(&status);
  if (U_FAILURE(status)) return true;  // ICU's data cannot tell; the text is not turned down
  if (uset_contains(recommended, c)) return true;
  std::vector<UChar> text;
  AppendUtf16(text, c);
  const std::vector<UChar> compatible = Normalized(nfkc, text);
  return !compatible.empty() &&
         uset_containsAllCodePoints(recommended, compatible.data(),
                                    static_cast<int32_t>(compatible.size())) != 0;
}

UScriptCode ScriptOf(UChar32 c) {
  UErrorCode status = U_ZERO_ERROR;
  const UScriptCode script = uscript_getScript(c, &status);
  return U_SUCCESS(status) ? script : USCRIPT_COMMON;
}

bool IsScriptless(UScriptCode script) {
  return script == USCRIPT_COMMON || script == USCRIPT_INHERITED;
}

/// Whether the scripts of one word's letters are written together.
bool WrittenTogether(const std::vector<UScriptCode>& scripts) {
  static constexpr std::initializer_list<UScriptCode> kGroups[] = {
      {USCRIPT_HAN, USCRIPT_HIRAGANA, USCRIPT_KATAKANA, USCRIPT_LATIN},
      {USCRIPT_HAN, USCRIPT_HANGUL, USCRIPT_LATIN},
      {USCRIPT_HAN, USCRIPT_BOPOMOFO},
  };
  if (scripts.size() <= 1) return true;
  const auto has = [&scripts](UScriptCode s) {
    return std::find(scripts.begin(), scripts.end(), s) != scripts.end();
  };
  // Latin letters go with kana or Hangul, not with Han alone: three letters of a code page read
  // as UTF-8 make one Han character among Latin ones.
  if (has(USCRIPT_LATIN) && !has(USCRIPT_HIRAGANA) && !has(USCRIPT_KATAKANA) &&
      !has(USCRIPT_HANGUL)) {
    return false;
  }
  return std::any_of(std::begin(kGroups), std::end(kGroups), [&scripts](const auto& group) {
    return std::all_of(scripts.begin(), scripts.end(), [&group](UScriptCode s) {
      return std::find(group.begin(), group.end(), s) != group.end();
    });
  });
}

/// Follows a text character by character and judges each as a title's (FirstNonTitleCharacter).
class TitleTextJudge {
 public:
  /// False when `c` cannot stand where it stands, or when it ends a letter that its marks make
  /// no character of.
  bool Take(UChar32 c) {
    if (!AssignedForText(c)) return false;
    if (IsMark(c)) return TakeMark(c);
    if (!EndLetter()) return false;
    if (IsLetter(c)) return TakeLetter(c);
    if (!ContinuesWord(c)) word_scripts_.clear();
    return true;
  }

  /// False when the text ends on a letter that its marks make no character of.
  bool Finish() { return EndLetter(); }

  /// Whether the last false came from the marks before the character, not from it.
  bool marks_at_fault() const { return marks_at_fault_; }

 private:
  bool TakeLetter(UChar32 c) {
    if (c >= 0x80 && !InModernUse(c)) return false;
    letter_ = c;
    letter_script_ = ScriptOf(c);
    if (IsScriptless(letter_script_)) return true;
    if (std::find(word_scripts_.begin(), word_scripts_.end(), letter_script_) ==
        word_scripts_.end()) {
      word_scripts_.push_back(letter_script_);
    }
    return WrittenTogether(word_scripts_);
  }

  bool TakeMark(UChar32 c) {
    if (GoesWithAnything(c)) return true;
    if (!letter_) return false;
    const UScriptCode script = ScriptOf(c);
    if (!IsScriptless(script) && script != letter_script_) return false;
    marks_.push_back(c);
    return true;
  }

  /// A Latin, Greek or Cyrillic letter and its marks must make one character, as an accented
  /// letter written decomposed does; the marks of other scripts stay marks.
  bool EndLetter() {
    const bool composed = letter_script_ == USCRIPT_LATIN || letter_script_ == USCRIPT_GREEK ||
                          letter_script_ == USCRIPT_CYRILLIC;
    const bool whole = marks_.empty() || !composed || MakeOneCharacter();
    letter_.reset();
    marks_.clear();
    marks_at_fault_ = !whole;
    return whole;
  }

  bool MakeOneCharacter() const {
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* nfc = unorm2_getNFCInstance(&status);
    if (U_FAILURE(status)) return true;
    std::vector<UChar> text;
    AppendUtf16(text, *letter_);
    for (const UChar32 mark : marks_) AppendUtf16(text, mark);
    const std::vector<UChar> composed = Normalized(nfc, text);
    return u_countChar32(composed.data(), static_cast<int32_t>(composed.size())) == 1;
  }

  std::optional<UChar32> letter_;  ///< the letter that the marks after it sit on
  UScriptCode letter_script_ = USCRIPT_COMMON;
  std::vector<UChar32> marks_;
  std::vector<UScriptCode> word_scripts_;
  bool marks_at_fault_ = false;
};

}  // namespace

Utf8Span FirstNonTitleCharacter(std::string_view text) {
  TitleTextJudge judge;
  size_t at = 0;
  size_t last = 0;  // a letter whose marks make no character is blamed on its last mark
  while (at < text.size()) {
    const Utf8Char c = DecodeUtf8(text.substr(at));
    if (c.length == 0) return {at, 1};
    if (!judge.Take(c.code_point)) {
      return judge.marks_at_fault() ? Utf8Span{last, at - last} : Utf8Span{at, c.length};
    }
    last = at;
    at += c.length;
  }
  if (!judge.Finish()) return {last, at - last};
  return {text.size(), 0};
}

}  // namespace corvane
