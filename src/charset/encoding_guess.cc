// SPDX-License-Identifier: MIT
#include "charset/encoding_guess.h"

#include <uchardet/uchardet.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/uscript.h>

#include <algorithm>
#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <tuple>

#include "charset/code_pages.h"
#include "charset/text_decoding.h"
#include "charset/title_text.h"
#include "charset/utf8_text.h"

namespace corvane {
namespace {

bool IsOddCharacter(UChar32 c) {
  // Arrows, mathematical and technical signs, box drawing, blocks and shapes: the bytes of
  // letters read in a DOS code page they are not written in (circled numbers excepted).
  if (c >= 0x2190 && c <= 0x25FF && !(c >= 0x2460 && c <= 0x24FF)) return true;
  // Half-width katakana: what an old terminal wrote, and what Shift_JIS makes of the bytes of
  // a single-byte code page.
  if (c >= 0xFF61 && c <= 0xFF9F) return true;
  if (c == 0xFFFD || c == 0x1A || (c >= 0x80 && c <= 0x9F)) return true;
  const int8_t type = u_charType(c);
  return type == U_PRIVATE_USE_CHAR || type == U_SURROGATE ||
         (type == U_UNASSIGNED && !(c >= 0x1F000 && c <= 0x1FAFF));
}

UScriptCode ScriptOf(UChar32 c) {
  UErrorCode status = U_ZERO_ERROR;
  const UScriptCode script = uscript_getScript(c, &status);
  return U_SUCCESS(status) ? script : USCRIPT_COMMON;
}

/// Whether the scripts of one word's letters are written together: one script, or Han with
/// kana, Hangul or Bopomofo. Latin letters in a word of those are a code page's bytes read as
/// a multi-byte one ("P칢se킈" is UTF-8 read as EUC-KR).
bool WrittenTogether(const std::set<UScriptCode>& scripts) {
  static constexpr std::initializer_list<UScriptCode> kGroups[] = {
      {USCRIPT_HAN, USCRIPT_HIRAGANA, USCRIPT_KATAKANA},
      {USCRIPT_HAN, USCRIPT_HANGUL},
      {USCRIPT_HAN, USCRIPT_BOPOMOFO},
  };
  if (scripts.size() <= 1) return true;
  return std::any_of(std::begin(kGroups), std::end(kGroups), [&scripts](const auto& group) {
    return std::all_of(scripts.begin(), scripts.end(), [&group](UScriptCode s) {
      return std::find(group.begin(), group.end(), s) != group.end();
    });
  });
}

/// Follows the letters of one word.
struct Word {
  int letters = 0;
  bool ascii = false;
  bool odd = false;
  bool lower_before = false;
  std::set<UScriptCode> scripts;

  void Add(UChar32 c) {
    if (letters == 0 &&
        (c == 0x44A || c == 0x44C || c == 0x44B || c == 0x42A || c == 0x42C || c == 0x42B)) {
      odd = true;  // ъ ь ы begin no word
    }
    ++letters;
    ascii = ascii || c < 0x80;
    if (c >= 0x80 && u_isupper(c) && lower_before) odd = true;
    if (u_islower(c)) lower_before = true;
    const UScriptCode of = ScriptOf(c);
    if (of != USCRIPT_COMMON && of != USCRIPT_INHERITED) scripts.insert(of);
  }
  /// 1 when the word is one no title holds, else 0.
  int Odd() const {
    constexpr int kLongWord = 4;
    const bool latin_only = scripts.size() == 1 && scripts.contains(USCRIPT_LATIN);
    return odd || !WrittenTogether(scripts) || (latin_only && letters >= kLongWord && !ascii) ? 1
                                                                                              : 0;
  }
};

icu::UnicodeString Composed(std::string_view text) {
  icu::UnicodeString chars = icu::UnicodeString::fromUTF8(
      icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
  if (U_FAILURE(status)) return chars;
  icu::UnicodeString composed = nfc->normalize(chars, status);
  return U_SUCCESS(status) ? composed : chars;
}

/// The small Latin letters beyond ASCII of the languages written in Latin letters, each as
/// its readers write it.
constexpr const char* kLanguageLetters[] = {
    "áčďéěíňóřšťúůýž",    // Czech
    "áäčďéíĺľňóôŕšťúýž",  // Slovak
    "ąćęłńóśźż",          // Polish
    "áéíóöőúüű",          // Hungarian
    "čćđšž",              // Slovene, Croatian, Bosnian, Serbian
    "ăâîșțşţ",            // Romanian
    "äöüß",               // German
    "àâæçéèêëîïôœùûüÿ",   // French
    "áéíñóúü¡¿",          // Spanish
    "àèéìíîòóù",          // Italian
    "áâãàçéêíóôõú",       // Portuguese
    "àçéèíïòóúü",         // Catalan
    "éëïöüè",             // Dutch
    "æøåéó",              // Danish, Norwegian
    "åäöé",               // Swedish
    "äöåšž",              // Finnish
    "áðéíóúýþæö",         // Icelandic
    "çğıöşüâî",           // Turkish
    "äöõüšž",             // Estonian
    "āčēģīķļņšūž",        // Latvian
    "ąčęėįšųūž",          // Lithuanian
    "çë",                 // Albanian
    "áéíóú",              // Irish
    "ĉĝĥĵŝŭ",             // Esperanto
    "âêîôûŵŷ",            // Welsh
};

/// Vietnamese, whose letters take most accents of Latin-1 too: a text is Vietnamese only with
/// a letter of its own (ă, đ, ơ, ư, or a tone mark only it writes).
constexpr const char* kVietnamese =
    "àáảãạăằắẳẵặâầấẩẫậđèéẻẽẹêềếểễệìíỉĩịòóỏõọôồốổỗộơờớởỡợùúủũụưừứửữựỳýỷỹỵ";

bool IsVietnameseOwn(UChar32 c) {
  return c == 0x103 || c == 0x111 || c == 0x1A1 || c == 0x1B0 || (c >= 0x1EA0 && c <= 0x1EF9);
}

std::set<UChar32> LettersOf(const char* letters) {
  std::set<UChar32> set;
  const icu::UnicodeString chars = icu::UnicodeString::fromUTF8(letters);
  for (int32_t i = 0; i < chars.length(); i = chars.moveIndex32(i, 1))
    set.insert(chars.char32At(i));
  return set;
}

struct LocaleRow {
  std::string_view languages;  // space-separated ISO 639-1 codes
  std::initializer_list<CodePageId> code_pages;
};

const LocaleRow kLocaleRows[] = {
    {"cs sk pl hu sl hr bs sq", {Win1250, Iso8859_2}},
    {"ro", {Win1250, Iso8859_16, Iso8859_2}},
    {"en de fr es it pt nl da sv nb nn no fi is ga ca eu gl af sw id ms",
     {Win1252, Iso8859_1, Iso8859_15}},
    {"ru be bg mk sr kk ky tg mn", {Win1251, Koi8R}},
    {"uk", {Win1251, Koi8U, Koi8R}},
    {"el", {Win1253, Iso8859_7}},
    {"tr az", {Win1254, Iso8859_9}},
    {"he yi", {Win1255, Iso8859_8}},
    {"ar fa ur", {Win1256, Iso8859_6}},
    {"et lv lt", {Win1257, Iso8859_13, Iso8859_4}},
    {"vi", {Win1258}},
    {"th", {Iso8859_11}},
    {"ja", {ShiftJis, EucJp}},
    {"ko", {EucKr}},
};

/// How likely a file is in a code page, before its bytes are read: the ones people save today
/// first, the DOS ones and the rarer ISO ones later. The detector chooses only between the code
/// pages of one tier.
int TierOf(CodePageId id) {
  switch (id) {
    case Utf8:
    case Win1250:
      return 0;
    case Win1252:
      return 1;
    case Win1251:
    case Koi8R:
      return 2;
    case Win1253:
    case Iso8859_7:
    case Win1254:
      return 3;
    case ShiftJis:
    case EucJp:
      return 4;
    case Iso8859_2:
    case Latin2:
    case Kamenicky:
    case Iso8859_1:
    case Iso8859_15:
    case Dos850:
    case Dos437:
    case MacRoman:
    case Iso8859_16:
    case Dos866:
    case Koi8U:
    case Iso8859_5:
      return 5;
    case Gb18030:
    case Big5:
    case EucKr:
      return 6;
    default:
      return 7;
  }
}

/// The order in which code pages that read a text alike are preferred.
constexpr CodePageId kPreference[] = {
    Utf8,       Win1250,    Win1252,    Win1251,   Koi8R,      Win1253,    Win1254,   Iso8859_2,
    Latin2,     Kamenicky,  Dos866,     Koi8U,     Win1257,    Iso8859_15, Iso8859_1, Dos850,
    Dos437,     MacRoman,   Iso8859_16, Win1255,   Win1256,    Win1258,    Iso8859_5, Iso8859_7,
    Iso8859_9,  Iso8859_13, Iso8859_4,  Iso8859_3, Iso8859_10, Iso8859_14, Iso8859_8, Iso8859_6,
    Iso8859_11, ShiftJis,   EucJp,      Gb18030,   Big5,       EucKr,
};

/// The code page uchardet finds likeliest for `bytes`, when it is one of ours.
std::optional<CodePageId> Detected(std::string_view bytes) {
  std::unique_ptr<std::remove_pointer_t<uchardet_t>, decltype(&uchardet_delete)> detector(
      uchardet_new(), uchardet_delete);
  if (!detector || uchardet_handle_data(detector.get(), bytes.data(), bytes.size()) != 0) {
    return std::nullopt;
  }
  uchardet_data_end(detector.get());
  const char* name = uchardet_get_charset(detector.get());
  if (name == nullptr || *name == '\0') return std::nullopt;
  return FindCodePage(name);
}

struct Reading {
  CodePageId code_page;
  std::string text;
  int odd = 0;
  int foreign = 0;
  int rank = 0;  ///< the order of preference
};

bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<uint8_t>(c) < 0x80; });
}

/// How much of the lines beyond ASCII the readings read: enough for a disc's titles, and a
/// long file costs no more.
constexpr size_t kMostSampled = 16 * 1024;

/// The lines of `head` that hold a byte beyond ASCII, each with its line end, up to
/// kMostSampled bytes; `more_follows` is set when some are left out. No byte of a multi-byte
/// character is a line feed, so no character is cut, but in a first line longer than that.
std::string LinesBeyondAscii(std::string_view head, bool& more_follows) {
  std::string sample;
  while (!head.empty()) {
    const size_t end = head.find('\n');
    const std::string_view line = head.substr(0, end == std::string_view::npos ? end : end + 1);
    head.remove_prefix(line.size());
    if (IsAscii(line)) continue;
    if (sample.size() + line.size() > kMostSampled) {
      // A first line longer than that is read as far as it goes.
      if (sample.empty()) sample = line.substr(0, kMostSampled);
      more_follows = true;
      break;
    }
    sample += line;
  }
  return sample;
}

}  // namespace

int Oddities(std::string_view text) {
  const icu::UnicodeString chars = Composed(text);
  int odd = 0;
  UChar32 before = ' ';
  Word word;
  for (int32_t i = 0; i < chars.length(); i = chars.moveIndex32(i, 1)) {
    const UChar32 c = chars.char32At(i);
    const int32_t next_at = chars.moveIndex32(i, 1);
    const UChar32 after = next_at < chars.length() ? chars.char32At(next_at) : ' ';
    const bool mark = u_getCombiningClass(c) != 0;
    const UScriptCode base = ScriptOf(before);
    if (IsOddCharacter(c)) {
      ++odd;
    } else if (mark &&
               (base == USCRIPT_LATIN || base == USCRIPT_GREEK || base == USCRIPT_CYRILLIC)) {
      // The text is composed: a mark left on a Latin, Greek or Cyrillic letter makes no
      // character with it (an Arabic vowel sign on a Latin letter).
      ++odd;
    } else if (c >= 0x80 && !u_isalpha(c) && !mark && (u_isalpha(before) || u_isalpha(after))) {
      ++odd;
    }
    if (u_isalpha(c)) {
      word.Add(c);
    } else if (!mark) {
      odd += word.Odd();
      word = {};
    }
    if (!mark) before = c;
  }
  return odd + word.Odd();
}

namespace {

bool IsGreekLetter(UChar32 c) {
  return ScriptOf(c) == USCRIPT_GREEK;
}

bool IsVowel(char32_t c) {
  static const std::u32string kVowels = U"aeiouyáéíóúýäëïöüàèìòùâêîôûåæøěůőűąęаеёиоуыэюяіїє";
  return kVowels.find(static_cast<char32_t>(u_tolower(static_cast<UChar32>(c)))) !=
         std::u32string::npos;
}

/// Letters where their language never writes them: ů at a word's start or after a vowel
/// (Czech), ń before a vowel (Polish writes "ni"), the syllabic ŕ and ĺ without a consonant
/// after them (Slovak), ь and ъ after a vowel (Russian). Each is what another code page makes
/// of a letter: "Oů" is the French "Où", "ИЬлбууб" the Greek "Θάλασσα".
int UnwrittenNeighbours(const std::u32string& word) {
  int unlikely = 0;
  for (size_t i = 0; i < word.size(); ++i) {
    const char32_t c = static_cast<char32_t>(u_tolower(static_cast<UChar32>(word[i])));
    const bool after_vowel = i > 0 && IsVowel(word[i - 1]);
    const bool before_vowel = i + 1 < word.size() && IsVowel(word[i + 1]);
    const bool before_consonant = i + 1 < word.size() && !IsVowel(word[i + 1]);
    if (c == U'ů' && (i == 0 || after_vowel)) ++unlikely;
    if (c == U'ń' && before_vowel) ++unlikely;
    if ((c == U'ŕ' || c == U'ĺ') && (!before_consonant || after_vowel)) ++unlikely;
    if ((c == U'ь' || c == U'ъ') && (i == 0 || after_vowel)) ++unlikely;
  }
  return unlikely;
}

/// Words that no Greek writes: a final sigma inside a word, a medial one at its end, and a word
/// of three letters or more that ends in a consonant other than ς, ν or ρ (Cyrillic read in a
/// Greek code page ends anywhere). Icelandic þ begins its words.
int UnlikelyWords(const icu::UnicodeString& chars) {
  int unlikely = 0;
  std::u32string word;
  const auto end_word = [&]() {
    if (word.size() >= 3 && std::all_of(word.begin(), word.end(), IsGreekLetter)) {
      static const std::u32string kEndings = U"αάεέηήιίϊΐοόυύϋΰωώςνρ";
      const UChar32 last = u_tolower(static_cast<UChar32>(word.back()));
      if (kEndings.find(static_cast<char32_t>(last)) == std::u32string::npos) ++unlikely;
      if (word.substr(0, word.size() - 1).find(U'ς') != std::u32string::npos) ++unlikely;
    }
    if (word.size() > 1 && word.find_first_of(U"þÞ", 1) != std::u32string::npos) ++unlikely;
    unlikely += UnwrittenNeighbours(word);
    word.clear();
  };
  for (int32_t i = 0; i < chars.length(); i = chars.moveIndex32(i, 1)) {
    const UChar32 c = chars.char32At(i);
    if (u_isalpha(c)) {
      word += static_cast<char32_t>(c);
    } else if (!u_getCombiningClass(c)) {
      end_word();
    }
  }
  end_word();
  return unlikely;
}

}  // namespace

int ForeignLetters(std::string_view text) {
  static const std::vector<std::set<UChar32>> languages = [] {
    std::vector<std::set<UChar32>> sets;
    for (const char* letters : kLanguageLetters) sets.push_back(LettersOf(letters));
    return sets;
  }();
  const icu::UnicodeString chars = Composed(text);
  std::set<UChar32> used;
  for (int32_t i = 0; i < chars.length(); i = chars.moveIndex32(i, 1)) {
    const UChar32 c = u_tolower(chars.char32At(i));
    if (c >= 0x80 && u_isalpha(c) && ScriptOf(c) == USCRIPT_LATIN) used.insert(c);
  }
  static const std::set<UChar32> vietnamese = LettersOf(kVietnamese);
  size_t fewest = used.size();
  if (std::any_of(used.begin(), used.end(), IsVietnameseOwn)) {
    fewest = static_cast<size_t>(
        std::count_if(used.begin(), used.end(), [](UChar32 c) { return !vietnamese.contains(c); }));
  }
  for (const std::set<UChar32>& language : languages) {
    const size_t outside = static_cast<size_t>(std::count_if(
        used.begin(), used.end(), [&language](UChar32 c) { return !language.contains(c); }));
    fewest = std::min(fewest, outside);
  }
  return static_cast<int>(fewest) + UnlikelyWords(chars);
}

std::vector<CodePageId> LocaleCodePages(std::string_view locale) {
  const std::string_view language = locale.substr(0, locale.find_first_of("_.@"));
  if (language == "zh") {
    const bool traditional = locale.find("_TW") != std::string_view::npos ||
                             locale.find("_HK") != std::string_view::npos;
    return {traditional ? Big5 : Gb18030};
  }
  if (language == "sr" && locale.find("@latin") != std::string_view::npos) {
    return {Win1250, Iso8859_2, Latin2};
  }
  if (language.size() != 2) return {};
  for (const LocaleRow& row : kLocaleRows) {
    for (size_t at = row.languages.find(language); at != std::string_view::npos;
         at = row.languages.find(language, at + 1)) {
      const bool whole = (at == 0 || row.languages[at - 1] == ' ') &&
                         (at + 2 == row.languages.size() || row.languages[at + 2] == ' ');
      if (whole) return row.code_pages;
    }
  }
  return {};
}

EncodingGuess GuessEncoding(std::string_view head, bool more_follows, std::string_view locale) {
  if (const size_t end = head.find('\x1A'); end != std::string_view::npos) {
    head = head.substr(0, end);
    more_follows = false;
  }
  if (IsAscii(head)) return {};
  if (ReadsAsUtf8(head, more_follows)) return {Utf8, true, true, std::nullopt};
  // Only the lines beyond ASCII tell code pages apart; every reading reads the others alike.
  const std::string sample = LinesBeyondAscii(head, more_follows);
  head = sample;
  const std::vector<CodePageId> locale_pages = LocaleCodePages(locale);
  const std::optional<CodePageId> detected = Detected(head);
  std::vector<Reading> readings;
  for (size_t rank = 0; rank < std::size(kPreference); ++rank) {
    const CodePageId id = kPreference[rank];
    Reading reading{id, {}, 0, 0, static_cast<int>(rank)};
    std::string error;
    if (id == Utf8) {
      reading.text = std::string(head);
    } else if (!ToUtf8(head, id, reading.text, error)) {
      continue;
    }
    // A character that the end of the look ahead cut off is no fault of the code page.
    if (more_follows && reading.text.ends_with("\xEF\xBF\xBD"))
      reading.text.resize(reading.text.size() - 3);
    // Well-formed UTF-8 that reads as no title's text (ReadsAsUtf8 said so) yields to a code
    // page that reads it as well; ill-formed UTF-8 counts its faults as U+FFFD.
    const bool odd_utf8 = id == Utf8 && IsWellFormedUtf8(head, more_follows);
    reading.odd = Oddities(reading.text) + (odd_utf8 ? 1 : 0);
    reading.foreign = ForeignLetters(reading.text);
    readings.push_back(std::move(reading));
  }
  if (readings.empty()) return {};
  const auto detector_reads = [&](const Reading& reading) {
    return detected && std::any_of(readings.begin(), readings.end(), [&](const Reading& other) {
             return other.code_page == *detected && other.text == reading.text;
           });
  };
  const auto in_locale = [&](const Reading& reading) {
    return std::any_of(readings.begin(), readings.end(), [&](const Reading& other) {
      return std::find(locale_pages.begin(), locale_pages.end(), other.code_page) !=
                 locale_pages.end() &&
             other.text == reading.text;
    });
  };
  // A multi-byte code page of the locale yields to a common single-byte one that reads the
  // bytes as well: a few letters of one are a character or two of the other.
  const auto locale_tier = [&](const Reading& r) {
    if (!in_locale(r)) return 1;
    if (CodePageOf(r.code_page).single_byte || r.code_page == Utf8) return 0;
    const bool yields = std::any_of(readings.begin(), readings.end(), [&](const Reading& other) {
      return CodePageOf(other.code_page).single_byte && TierOf(other.code_page) <= 3 &&
             other.odd == r.odd && other.foreign == r.foreign;
    });
    return yields ? 1 : 0;
  };
  const auto rank = [&](const Reading& r) {
    return std::make_tuple(r.odd, r.foreign, locale_tier(r), TierOf(r.code_page),
                           detector_reads(r) ? 0 : 1, r.rank);
  };
  std::sort(readings.begin(), readings.end(),
            [&](const Reading& a, const Reading& b) { return rank(a) < rank(b); });
  const Reading& best = readings.front();
  EncodingGuess guess{best.code_page, true, best.odd == 0, std::nullopt};
  // Of the code pages that read the same text, Windows-1250 where it is one.
  for (const Reading& reading : readings) {
    if (reading.code_page == Win1250 && reading.text == best.text) guess.code_page = Win1250;
  }
  const auto runner_up = std::find_if(readings.begin(), readings.end(),
                                      [&](const Reading& r) { return r.text != best.text; });
  if (runner_up != readings.end() &&
      std::make_tuple(runner_up->odd, runner_up->foreign, locale_tier(*runner_up),
                      TierOf(runner_up->code_page)) ==
          std::make_tuple(best.odd, best.foreign, locale_tier(best), TierOf(best.code_page))) {
    guess.close = runner_up->code_page;
  }
  return guess;
}

}  // namespace corvane
