// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <unicode/umachine.h>
#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class Transliterator;
U_NAMESPACE_END

namespace corvane {

/// The one transliteration of titles into plain ASCII, the only characters the deck's name entry
/// takes: letters of any script become their Latin letters without diacritics ("Píseň" gives
/// "Pisen", "Straße" "Strasse", "Москва" "Moskva", kana give romaji). It turns the titles of a
/// UTF-8 song-titles file, and through PlainForm the characters of the DOS code pages, so that a
/// letter comes out the same in every encoding. The ICU transliterator behind it is costly to
/// build, so one object serves a whole run.
class Utf8Translit {
 public:
  /// The rules the program uses: Russian and Greek as BGN/PCGN romanize them (as their readers
  /// write them in English: "Ямщик" gives "Yamshchik"), any other script to Latin, then Latin to
  /// ASCII.
  static constexpr const char* kRules = "ru-ru_Latn/BGN; el-el_Latn/BGN; Any-Latin; Latin-ASCII";
  /// The rules for a line with a letter only Ukrainian writes (є, і, ї, ґ): Ukrainian's BGN/PCGN.
  static constexpr const char* kUkrainianRules =
      "uk-uk_Latn/BGN; el-el_Latn/BGN; Any-Latin; Latin-ASCII";

  /// Builds the transliterators for `rules` and kUkrainianRules. On failure returns nullptr and
  /// sets `error` to a line that names the rules and ICU's reason.
  static std::unique_ptr<Utf8Translit> Create(std::string& error, const char* rules = kRules);

  ~Utf8Translit();
  Utf8Translit(const Utf8Translit&) = delete;
  Utf8Translit& operator=(const Utf8Translit&) = delete;

  /// The ASCII form of `line`, at most 255 characters. Every byte that is not part of a
  /// well-formed UTF-8 sequence, and every character that has no ASCII form, becomes one '?'; a
  /// variation selector (the emoji form of "❤️") is no character of its own.
  /// A line of ASCII only comes back unchanged. `cut`, when given, gets how many characters of
  /// the ASCII form found no room.
  /// Japanese is written in Hepburn romaji: a line with kana, or any line of a file that
  /// SetJapaneseFile named Japanese, has its kanji read as Japanese (KanjiAsHiragana), not as
  /// Mandarin ("日本の歌" gives "nippon no uta").
  std::string ToAscii(std::string_view line, size_t* cut = nullptr) const;

  /// Whether the file the lines come from is Japanese (its code page, or kana in it): its Han
  /// is then read as Japanese also in a line without kana.
  void SetJapaneseFile(bool japanese) { japanese_file_ = japanese; }

  /// The ASCII form of the character `c` alone, as ToAscii gives it ("ss" for ß, "(C)" for ©,
  /// "'" for a curly quote); nothing for a character that has none (the euro sign) and for the
  /// ellipsis, whose form depends on the room a line has left.
  std::optional<std::string> PlainForm(UChar32 c) const;

 private:
  Utf8Translit(std::unique_ptr<icu::Transliterator> transliterator,
               std::unique_ptr<icu::Transliterator> ukrainian);

  std::unique_ptr<icu::Transliterator> transliterator_;
  std::unique_ptr<icu::Transliterator> ukrainian_;
  bool japanese_file_ = false;
};

}  // namespace corvane
