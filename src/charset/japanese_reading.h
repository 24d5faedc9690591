// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace corvane {

/// The UTF-8 `text` with each run of Japanese (kanji with the kana around them) written in
/// hiragana by its reading, as KAKASI's dictionary gives it, its words apart ("日本の歌" gives
/// "にっぽん の うた"), so that the kana-to-romaji rules can write it as Hepburn romaji. Kana,
/// and every other character, stay as they are; a run that has no form in EUC-JP, the
/// dictionary's encoding, stays as it is too.
///
/// KAKASI keeps its state in the library's globals: every call takes the same options, once,
/// and one lock, so calls from any thread give the same result.
std::string KanjiAsHiragana(std::string_view text);

/// Whether `text` holds kana: a title with kana is Japanese, and so is its Han.
bool HasKana(std::string_view text);

/// Whether `text` holds Han (kanji, hanzi).
bool HasHan(std::string_view text);

}  // namespace corvane
