// SPDX-License-Identifier: MIT
#include "charset/encoding_guess.h"

#include <gtest/gtest.h>
#include <unicode/ucnv.h>

#include <algorithm>
#include <memory>

#include <string>
#include <vector>

#include "charset/code_pages.h"
#include "charset/text_decoding.h"

namespace corvane {
namespace {

/// Short one-title files as users save them, each in the code page it was written in.
struct Sample {
  CodePageId code_page;
  std::string text;
};

const std::vector<Sample>& Samples() {
  static const std::vector<Sample> samples = {
      {Win1250, "Píseň o lásce"},
      {Win1250, "Tűz és víz"},
      {Win1250, "Šťastné"},
      {Win1250, "Żółta łódź"},
      {Win1250, "Dvořák: Rusalka"},
      {Win1250, "Ďábel"},
      {Win1250, "Păşune"},
      {Iso8859_2, "Šťastné"},
      {Iso8859_2, "Žluťoučký kůň"},
      {Iso8859_2, "Łódź nocą"},
      {Iso8859_2, "Ścieżka"},
      {Win1252, "Blåbærsyltetøj"},
      {Win1252, "Le cœur à l'envers"},
      {Win1252, "Noël à Bâle"},
      {Win1252, "Über den Wolken"},
      {Win1252, "Canción del mar"},
      {Win1252, "Ça va être génial"},
      {Win1251, "Ямщик"},
      {Win1251, "Катюша"},
      {Win1251, "Очи чёрные"},
      {Win1251, "Київ"},
      {Win1251, "ПОДМОСКОВНЫЕ ВЕЧЕРА"},
      {Koi8R, "Очи чёрные"},
      {Koi8R, "Катюша"},
      {Koi8R, "Калинка"},
      {Koi8R, "Ямщик"},
      {Win1253, "Αθήνα"},
      {Win1253, "Σ' αγαπώ"},
      {Win1253, "Ελλάδα"},
      {Win1254, "Işık"},
      {Win1254, "Güzel İstanbul"},
      {ShiftJis, "日本の歌"},
      {ShiftJis, "さくら"},
      {ShiftJis, "上を向いて歩こう"},
      {ShiftJis, "東京"},
      {Latin2, "Żółta łódź"},
      {Latin2, "Píseň o lásce"},
      {Kamenicky, "Píseň o lásce"},
      {Kamenicky, "Žluťoučký kůň"},
  };
  return samples;
}

const char* const kLocales[] = {"C.UTF-8", "en_US.UTF-8", "cs_CZ.UTF-8", "ru_RU.UTF-8",
                                "ja_JP.UTF-8"};

std::string InCodePage(const std::string& text, CodePageId id) {
  const CodePageRow& row = CodePageOf(id);
  if (row.converter != nullptr) {
    UErrorCode status = U_ZERO_ERROR;
    std::string bytes(text.size() * 4, '\0');
    const int32_t n =
        ucnv_convert(row.converter, "UTF-8", bytes.data(), static_cast<int32_t>(bytes.size()),
                     text.data(), static_cast<int32_t>(text.size()), &status);
    EXPECT_TRUE(U_SUCCESS(status)) << row.name;
    bytes.resize(static_cast<size_t>(n));
    return bytes;
  }
  // A code page of our own table: the byte of each character, as the decoder reads it back.
  std::string error;
  const std::unique_ptr<TextDecoder> decoder = TextDecoder::Create(id, error);
  std::string bytes, rest = text;
  while (!rest.empty()) {
    size_t before = rest.size();
    for (int b = 0x20; b < 256 && rest.size() == before; ++b) {
      std::string one(1, static_cast<char>(b)), utf8;
      decoder->Decode(one, true, utf8);
      if (rest.rfind(utf8, 0) == 0) {
        bytes += one;
        rest.erase(0, utf8.size());
      }
    }
    if (rest.size() == before) return {};
  }
  return bytes;
}

std::string Read(const std::string& bytes, CodePageId id) {
  std::string text, error;
  EXPECT_TRUE(ToUtf8(bytes, id, text, error)) << error;
  return text;
}

// Short titles in the code pages people save them in, under the locales of their languages
// and others: each file is read as written, whatever the locale.
TEST(EncodingGuessTest, ShortTitlesAreReadAsWrittenUnderEveryLocale) {
  // Two readings that no letter tells apart stay wrong, each named a close call: a title in
  // capitals in Windows-1251 is one in small letters in KOI8-R, and the Greek "Σ' αγαπώ" is
  // Russian letters in Windows-1251.
  const std::vector<std::string> close_calls = {"ПОДМОСКОВНЫЕ ВЕЧЕРА", "Σ' αγαπώ"};
  for (const char* locale : kLocales) {
    for (const Sample& sample : Samples()) {
      const std::string bytes = InCodePage(sample.text, sample.code_page);
      ASSERT_FALSE(bytes.empty()) << sample.text;
      const EncodingGuess guess = GuessEncoding(bytes, false, locale);
      const std::string read = Read(bytes, guess.code_page);
      if (std::find(close_calls.begin(), close_calls.end(), sample.text) != close_calls.end()) {
        EXPECT_TRUE(read == sample.text || guess.close) << locale << ": " << sample.text;
      } else if (read != sample.text) {
        ADD_FAILURE() << locale << ": " << sample.text << " in " << CodePageName(sample.code_page)
                      << " read as " << CodePageName(guess.code_page) << ": " << read;
      }
    }
  }
}

// The lines beyond ASCII decide, wherever they stand in the first 64 KiB, and a line longer than
// the readings read is read as far as they go.
TEST(EncodingGuessTest, LinesBeyondAsciiDecideWhereverTheyStand) {
  std::string ascii;
  while (ascii.size() < 40 * 1024) ascii += "; a comment of plain letters\r\n";
  const std::string koi8 = InCodePage("Очи чёрные\r\n", Koi8R);
  EXPECT_EQ(GuessEncoding(ascii + koi8, false, "C").code_page, Koi8R);
  std::string long_line;
  while (long_line.size() < 40 * 1024) long_line += InCodePage("Żółta łódź ", Iso8859_2);
  const EncodingGuess guess = GuessEncoding(long_line, false, "C");
  const std::string start = "Żółta łódź Żółta";
  EXPECT_EQ(Read(long_line, guess.code_page).substr(0, start.size()), start);
  EXPECT_FALSE(GuessEncoding(ascii, false, "C").from_bytes);
}

}  // namespace
}  // namespace corvane
