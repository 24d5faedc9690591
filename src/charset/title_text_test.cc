// SPDX-License-Identifier: MIT
#include "charset/title_text.h"

#include <gtest/gtest.h>

#include <string>

namespace corvane {
namespace {

TEST(TitleTextTest, WhatPeopleWriteTitlesIn) {
  for (const char* text : {
           "Píseň o lásce",
           "Žluťoučký kůň úpěl ďábelské ódy",
           "Pi\u0301sen\u030C (decomposed)",
           "Straße",
           "Москва",
           "Ελλάδα",
           "さくら",
           "東京タワー",
           "Tシャツ",
           "서울 Seoul",
           "שָׁלוֹם",
           "مرحبا",
           "नमस्ते",
           "Tiếng Việt",
           "Ti\u1EBFng Vie\u0323\u0302t",
           "👍🏽 ❤️ 1️⃣ 🇨🇿",
           "5 € – „x“ … © ½ ²",
           "ＣＤ",
           "ab\u00ADcd",
           "Hi\u200Dx",
           "\u0130stanbul",
       }) {
    const Utf8Span span = FirstNonTitleCharacter(text);
    EXPECT_EQ(span.length, 0u) << text << " at " << span.offset;
  }
}

// The bytes of a Win1250 title that are well-formed UTF-8 make characters no title holds; the
// first of them is named.
TEST(TitleTextTest, CodePageBytesThatHappenToBeUtf8) {
  struct Case {
    const char* name;
    std::string text;
    Utf8Span blamed;
  };
  const Case cases[] = {
      {"VÝŠKA: a Syriac mark on a Latin letter",
       "V\xDD\x8A"
       "KA",
       {1, 2}},
      {"VĚŠTEC: a ring that makes no letter of V", "V\xCC\x8ATEC", {1, 2}},
      {"LÓŽKO: a Cyrillic letter in a Latin word", "L\xD3\x8EKO", {1, 2}},
      {"Kočšť: a Han character among Latin letters", "Ko\xE8\x9A\x9D", {2, 3}},
      {"ĘŚ: a phonetic letter", "\xCA\x8C", {0, 2}},
      {"a C1 control",
       "a\xC2\x85"
       "b",
       {1, 2}},
      {"a private-use character", "a\xEE\x80\x80", {1, 3}},
      {"an unassigned character", "\xCD\xB8", {0, 2}},
      {"a mark on nothing",
       "\xCC\x81"
       "a",
       {0, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Utf8Span span = FirstNonTitleCharacter(c.text);
    EXPECT_EQ(span.offset, c.blamed.offset);
    EXPECT_EQ(span.length, c.blamed.length);
  }
  // Emoji that an older ICU does not know yet are still emoji.
  EXPECT_EQ(FirstNonTitleCharacter("\xF0\x9F\xAB\xBF").length, 0u);
}

}  // namespace
}  // namespace corvane
