// SPDX-License-Identifier: MIT
#include "charset/utf8_translit.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

namespace corvane {
namespace {

class Utf8TranslitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    translit_ = Utf8Translit::Create(error);
    ASSERT_NE(translit_, nullptr) << error;
  }

  std::unique_ptr<Utf8Translit> translit_;
};

struct Case {
  const char* utf8;
  const char* ascii;
};

TEST_F(Utf8TranslitTest, LettersOfManyScriptsBecomePlainLetters) {
  const Case cases[] = {
      {"Píseň", "Pisen"},
      {"Žluťoučký kůň úpěl ďábelské ódy", "Zlutoucky kun upel dabelske ody"},
      {"Ľúbostná", "Lubostna"},
      {"Łódź Gdańsk", "Lodz Gdansk"},
      {"Straße Größe", "Strasse Grosse"},
      {"Ça déjà été", "Ca deja ete"},
      {"Ægir Øre Åsa", "AEgir Ore Asa"},
      {"Москва", "Moskva"},
      {"Ελλάδα", "Elladha"},
      {"さくら", "sakura"},
      {"カタカナ", "katakana"},
      {"1) Píseň", "1) Pisen"},
  };
  for (const Case& c : cases) EXPECT_EQ(translit_->ToAscii(c.utf8), c.ascii) << c.utf8;
}

// Russian and Ukrainian lost their distinctions ("Ямщик" gave "Amsik", "Катюша" "Katusa") and an
// emoji's variation selector became a '?' of its own.
TEST_F(Utf8TranslitTest, ScriptsAreWrittenAsTheirReadersWriteThem) {
  const Case cases[] = {
      {"Ямщик", "Yamshchik"},
      {"Катюша", "Katyusha"},
      {"Очи чёрные", "Ochi chernyye"},
      {"Київ", "Kyyiv"},
      {"ПОДМОСКОВНЫЕ ВЕЧЕРА", "PODMOSKOVNYYE VECHERA"},  // capitals stay capitals
      {"Αθήνα", "Athina"},
      {"\xE2\x9D\xA4\xEF\xB8\x8F", "?"},  // ❤️: the heart and its emoji selector
      {"Píseň Москва", "Pisen Moskva"},
      // Japanese in Hepburn romaji: kanji by their Japanese reading, not Mandarin's
      // ("ri benno ge"), where the title has kana.
      {"日本の歌", "nippon no uta"},
      {"上を向いて歩こう", "ue wo muite arukou"},
      {"北京", "bei jing"},  // Han alone, in a file that is not Japanese: Mandarin
  };
  for (const Case& c : cases) EXPECT_EQ(translit_->ToAscii(c.utf8), c.ascii) << c.utf8;
  translit_->SetJapaneseFile(true);
  EXPECT_EQ(translit_->ToAscii("東京"), "toukyou");
}

TEST_F(Utf8TranslitTest, AsciiStaysAsItIs) {
  const std::string ascii = "; 12) Mr. Blue $A\x01\x7F";
  EXPECT_EQ(translit_->ToAscii(ascii), ascii);
  EXPECT_EQ(translit_->ToAscii(""), "");
}

TEST_F(Utf8TranslitTest, EveryInvalidByteBecomesOneQuestionMark) {
  const Case cases[] = {
      {"a\xE9z", "a?z"},             // a Latin-1 byte on its own
      {"\xFF\xFE", "??"},            // never a UTF-8 byte
      {"\x80x", "?x"},               // a continuation byte without a lead
      {"ab\xC5", "ab?"},             // a sequence cut off at the end of the line
      {"\xE2\x82z", "??z"},          // cut off by an ASCII byte
      {"\xC0\xAF", "??"},            // overlong form of '/'
      {"\xE0\x80\xAF", "???"},       // overlong in three bytes
      {"\xED\xA0\x80", "???"},       // a UTF-16 surrogate
      {"\xF4\x90\x80\x80", "????"},  // beyond U+10FFFF
      {"\xC5\x88\xC5", "n?"},        // a valid 'ň' before a cut-off one
  };
  for (const Case& c : cases) EXPECT_EQ(translit_->ToAscii(c.utf8), c.ascii) << c.ascii;
}

TEST_F(Utf8TranslitTest, CharacterWithoutAsciiFormBecomesOneQuestionMark) {
  // The rules keep the euro sign and the emoji, and have no ASCII form for either.
  EXPECT_EQ(translit_->ToAscii("5 €"), "5 ?");
  EXPECT_EQ(translit_->ToAscii("a\xF0\x9F\x98\x80z"), "a?z");
  // What the rules do turn into ASCII is kept, even where it is more than one character.
  EXPECT_EQ(translit_->ToAscii("«©»"), "<<(C)>>");
}

TEST_F(Utf8TranslitTest, TypographicPunctuationBecomesItsPlainForm) {
  const Case cases[] = {
      {"„Dobrý den“ ‚ahoj‘ “x” ‘y’", "\"Dobry den\" 'ahoj' \"x\" 'y'"},
      {"a–b—c−d‐e", "a-b-c-d-e"},
      {"1\u00A0000 2\u202F000", "1 000 2 000"},
      {"Wait…", "Wait..."},
  };
  for (const Case& c : cases) EXPECT_EQ(translit_->ToAscii(c.utf8), c.ascii) << c.ascii;
}

TEST_F(Utf8TranslitTest, EllipsisIsOneDotWhereTheLineHasNoRoomForThree) {
  const std::string x252(252, 'x');
  EXPECT_EQ(translit_->ToAscii(x252 + "…"), x252 + "...");
  EXPECT_EQ(translit_->ToAscii(x252 + "x…"), x252 + "x.");
  EXPECT_EQ(translit_->ToAscii(x252 + "……"), x252 + "..");
}

TEST_F(Utf8TranslitTest, ResultKeepsAtMost255CharactersAndCountsTheRest) {
  std::string sharp_s;
  for (int i = 0; i < 200; ++i) sharp_s += "ß";  // 400 bytes, 400 letters
  size_t cut = 0;
  EXPECT_EQ(translit_->ToAscii(sharp_s, &cut), std::string(255, 's'));
  EXPECT_EQ(cut, 145u);
  EXPECT_EQ(translit_->ToAscii(std::string(300, 'x'), &cut), std::string(255, 'x'));
  EXPECT_EQ(cut, 45u);
  EXPECT_EQ(translit_->ToAscii("Píseň", &cut), "Pisen");
  EXPECT_EQ(cut, 0u);
}

// The code pages take each character's plain form from here, so a letter is the same in every
// encoding; what has none keeps its byte there.
TEST_F(Utf8TranslitTest, PlainFormOfOneCharacter) {
  const std::pair<UChar32, std::optional<std::string>> cases[] = {
      {0x00E4, "a"},
      {0x0141, "L"},
      {0x0111, "d"},
      {0x0151, "o"},
      {0x0155, "r"},
      {0x00DF, "ss"},
      {0x1E9E, "SS"},
      {0x00E6, "ae"},
      {0x00C6, "AE"},
      {0x0153, "oe"},
      {0x00FE, "th"},
      {0x00F0, "d"},
      {0x03C6, "f"},
      {0x00A9, "(C)"},
      {0x00BF, "?"},
      {0x201E, "\""},
      {0x2013, "-"},
      {0x00A0, " "},
      {'a', "a"},
      {0x20AC, std::nullopt},
      {0x00A7, std::nullopt},
      {0x00B5, std::nullopt},
      {0x2026, std::nullopt},
  };
  for (const auto& [c, plain] : cases) {
    EXPECT_EQ(translit_->PlainForm(c), plain) << std::hex << c;
  }
}

TEST(Utf8TranslitCreateTest, UnknownRulesAreAClearError) {
  std::string error;
  EXPECT_EQ(Utf8Translit::Create(error, "No-Such-Script"), nullptr);
  EXPECT_NE(error.find("\"No-Such-Script\""), std::string::npos) << error;
}

}  // namespace
}  // namespace corvane
