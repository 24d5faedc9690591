// SPDX-License-Identifier: MIT
#include "charset/utf8_translit.h"

#include <unicode/locid.h>
#include <unicode/translit.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utypes.h>

#include <algorithm>
#include <cstdint>

#include "charset/japanese_reading.h"
#include "charset/punctuation.h"
#include "charset/utf8_text.h"

namespace corvane {

namespace {

constexpr size_t kMaxLength = 255;
constexpr char kNoAscii = '?';
/// Stands for an ellipsis while the rules run (they leave private-use characters alone) and in
/// the bytes until the ellipses are written out, where no other byte is 0x80 or above.
constexpr UChar32 kEllipsisMark = 0xE000;
constexpr char kEllipsisByte = '\x80';

/// The character as the rules get it: typographic punctuation already plain, the ellipsis marked.
UChar32 BeforeRules(UChar32 c) {
  if (c == kEllipsis) return kEllipsisMark;
  const char plain = PlainPunctuation(c);
  return plain != 0 ? UChar32{plain} : c;
}

bool IsVariationSelector(UChar32 c) {
  return (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF);
}

/// Whether `c` is a letter only Ukrainian writes of the Cyrillic ones Russian does not.
bool IsUkrainianLetter(UChar32 c) {
  return c == 0x404 || c == 0x454 || c == 0x406 || c == 0x456 || c == 0x407 || c == 0x457 ||
         c == 0x490 || c == 0x491;
}

/// The line's characters, with a '?' in place of every byte that begins no well-formed sequence;
/// variation selectors go.
icu::UnicodeString Decode(std::string_view line) {
  icu::UnicodeString text;
  while (!line.empty()) {
    const Utf8Char d = DecodeUtf8(line);
    if (d.length > 0 && IsVariationSelector(d.code_point)) {
      line.remove_prefix(d.length);
      continue;
    }
    text.append(d.length == 0 ? UChar32{kNoAscii} : BeforeRules(d.code_point));
    line.remove_prefix(std::max<size_t>(d.length, 1));
  }
  return text;
}

/// One byte per character: the ASCII characters as they are, an ellipsis as kEllipsisByte, every
/// other character as '?'.
std::string AsciiBytes(const icu::UnicodeString& text) {
  std::string out;
  for (int32_t i = 0; i < text.length(); i = text.moveIndex32(i, 1)) {
    const UChar32 c = text.char32At(i);
    out.push_back(c < 0x80 ? static_cast<char>(c) : c == kEllipsisMark ? kEllipsisByte : kNoAscii);
  }
  return out;
}

bool IsAscii(std::string_view line) {
  return std::all_of(line.begin(), line.end(),
                     [](char c) { return static_cast<uint8_t>(c) < 0x80; });
}

/// Whether the run of letters is a word in capitals of a script with cases ("ВЕЧЕРА"): its
/// romanization is then in capitals too ("VECHERA", not "VEChERA").
bool InCapitals(const icu::UnicodeString& word) {
  int capitals = 0;
  for (int32_t i = 0; i < word.length(); i = word.moveIndex32(i, 1)) {
    const UChar32 c = word.char32At(i);
    if (u_islower(c) || u_istitle(c)) return false;
    if (u_isupper(c)) ++capitals;
  }
  return capitals >= 2;
}

bool InWord(UChar32 c) {
  return u_isalpha(c) || u_getCombiningClass(c) != 0;
}

/// `text` through `rules`, a word in capitals kept in capitals.
void WriteInLatin(const icu::Transliterator& rules, icu::UnicodeString& text) {
  icu::UnicodeString out;
  for (int32_t at = 0; at < text.length();) {
    const bool word = InWord(text.char32At(at));
    int32_t end = at;
    while (end < text.length() && InWord(text.char32At(end)) == word)
      end = text.moveIndex32(end, 1);
    icu::UnicodeString piece(text, at, end - at);
    const bool capitals = word && InCapitals(piece);
    rules.transliterate(piece);
    if (capitals) piece.toUpper(icu::Locale::getRoot());
    out += piece;
    at = end;
  }
  text = out;
}

}  // namespace

namespace {

std::unique_ptr<icu::Transliterator> Build(const char* rules, std::string& error) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Transliterator> transliterator(icu::Transliterator::createInstance(
      icu::UnicodeString::fromUTF8(rules), UTRANS_FORWARD, status));
  if (U_FAILURE(status) || transliterator == nullptr) {
    error = std::string("cannot build the UTF-8 transliterator \"") + rules +
            "\": " + u_errorName(status);
    return nullptr;
  }
  return transliterator;
}

}  // namespace

std::unique_ptr<Utf8Translit> Utf8Translit::Create(std::string& error, const char* rules) {
  std::unique_ptr<icu::Transliterator> transliterator = Build(rules, error);
  if (!transliterator) return nullptr;
  std::unique_ptr<icu::Transliterator> ukrainian = Build(kUkrainianRules, error);
  if (!ukrainian) return nullptr;
  return std::unique_ptr<Utf8Translit>(
      new Utf8Translit(std::move(transliterator), std::move(ukrainian)));
}

Utf8Translit::Utf8Translit(std::unique_ptr<icu::Transliterator> transliterator,
                           std::unique_ptr<icu::Transliterator> ukrainian)
    : transliterator_(std::move(transliterator)), ukrainian_(std::move(ukrainian)) {}

Utf8Translit::~Utf8Translit() = default;

std::string Utf8Translit::ToAscii(std::string_view line, size_t* cut) const {
  if (IsAscii(line)) {
    if (cut) *cut = line.size() - std::min(line.size(), kMaxLength);
    return std::string(line.substr(0, kMaxLength));
  }
  std::string japanese;
  if ((japanese_file_ || HasKana(line)) && HasHan(line)) {
    japanese = KanjiAsHiragana(line);
    line = japanese;
  }
  icu::UnicodeString text = Decode(line);
  bool ukrainian = false;
  for (int32_t i = 0; i < text.length() && !ukrainian; i = text.moveIndex32(i, 1)) {
    ukrainian = IsUkrainianLetter(text.char32At(i));
  }
  WriteInLatin(ukrainian ? *ukrainian_ : *transliterator_, text);
  // Every ellipsis is "..." where the line has room for it.
  return ExpandEllipses(AsciiBytes(text), kEllipsisByte, kMaxLength, cut);
}

std::optional<std::string> Utf8Translit::PlainForm(UChar32 c) const {
  if (c == kEllipsis) return std::nullopt;
  icu::UnicodeString text(BeforeRules(c));
  transliterator_->transliterate(text);
  std::string form;
  for (int32_t i = 0; i < text.length(); i = text.moveIndex32(i, 1)) {
    const UChar32 plain = text.char32At(i);
    if (plain >= 0x80) return std::nullopt;  // the rules know no ASCII form
    form.push_back(static_cast<char>(plain));
  }
  return form;
}

}  // namespace corvane
