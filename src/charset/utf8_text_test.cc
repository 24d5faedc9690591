// SPDX-License-Identifier: MIT
#include "charset/utf8_text.h"

#include <gtest/gtest.h>

#include <string>

namespace corvane {
namespace {

TEST(ReadsAsUtf8Test, WellFormedWithALetterBeyondAscii) {
  struct Case {
    std::string head;
    bool more_follows;
    bool utf8;
  };
  const Case cases[] = {
      {"Pisen", false, false},               // ASCII only keeps the code page
      {"P\xC3\xADse\xC5\x88", false, true},  // Píseň
      {"P\xEDse\xF2", false, false},         // Píseň in Win1250
      {"\xC3\xAD\x1A\xFF", false, true},     // nothing after the end-of-file byte counts
      {"\x1A\xC3\xAD", false, false},
      {"\xED\xA0\x80", false, false},  // a surrogate
      {"\xC0\xAF", false, false},      // an overlong '/'
      {"a\xC3", true, true},           // cut off by the end of the look ahead
      {"a\xC3", false, false},         // cut off by the end of the file
      {"a\xE0\x80", true, false},      // no completion makes it well-formed
      {"a\xF0\x9F\x98", true, true},
      {"a\xE2\x41", true, false},
      {"\xC3\xAD\xC3\x1A", true, false},  // cut off by the end-of-file byte
      {"a\xE2\x82", true, true},          // a character cut off: what is whole decides
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadsAsUtf8(c.head, c.more_follows), c.utf8) << testing::PrintToString(c.head);
    if (c.utf8) {
      EXPECT_TRUE(IsWellFormedUtf8(c.head, c.more_follows));
    }
  }
}

// A regression: a short Win1250 file "V\xDD\x8AKA" (VÝŠKA) is well-formed UTF-8, with a Syriac
// mark on a Latin letter, and was read as UTF-8 ("V?KA").
TEST(ReadsAsUtf8Test, OnlyWhenItDecodesToTextATitleHolds) {
  struct Case {
    std::string head;
    bool utf8;
  };
  const Case cases[] = {
      {"V\xDD\x8A"
       "KA\r\n",
       false},
      {"Disc\r\nV\xCC\x8ATEC\r\n", false},
      {"P\xC3\xADse\xC5\x88\r\nL\xD3\x8EKO\r\n", false},  // one bad line is enough
      {"P\xC3\xADse\xC5\x88\r\n\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0\r\n", true},
      {"Pi\xCC\x81sen\xCC\x8C", true},  // decomposed, as macOS writes it
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(IsWellFormedUtf8(c.head, false)) << testing::PrintToString(c.head);
    EXPECT_EQ(ReadsAsUtf8(c.head, false), c.utf8) << testing::PrintToString(c.head);
  }
}

}  // namespace
}  // namespace corvane
