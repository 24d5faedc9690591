// SPDX-License-Identifier: MIT
#include "platform/conversions.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

struct NumberCase {
  const char* text;
  bool error;
  int32_t value;
};

TEST(TextToNumberTest, FollowsTheDosRule) {
  const NumberCase cases[] = {
      {"$278", false, 632},
      {"-0", false, 0},
      {"+70", false, 70},
      {"", true, 0},
      {" 5", false, 5},
      {"5 ", true, 0},
      {"$", true, 0},
      {"$fFfF", false, 65535},
      {"2147483647", false, 2147483647},
      {"2147483648", true, 0},
      {"-2147483648", false, INT32_MIN},
      {"-2147483649", true, 0},
      {"$7FFFFFFF", false, 2147483647},
      {"$80000000", true, 0},
      {"-$10", false, -16},
      {"+", true, 0},
      {"1a", true, 0},
      {"$1G", true, 0},
      {"99999999999999999999", true, 0},
      {"  -12", false, -12},
      {"- 1", true, 0},
  };
  for (const auto& c : cases) {
    const NumberResult r = TextToNumber(c.text);
    EXPECT_EQ(r.error, c.error) << '"' << c.text << '"';
    if (!c.error) {
      EXPECT_EQ(r.value, c.value) << '"' << c.text << '"';
    }
  }
}

TEST(UpCaseTest, ChangesOnlyAsciiLetters) {
  EXPECT_EQ(UpCase(std::string("azAZ09;{`\xe1\x9a")), std::string("AZAZ09;{`\xe1\x9a"));
}

TEST(NumberToTextTest, HasNoLeadingSpacesOrPlus) {
  EXPECT_EQ(NumberToText(0), "0");
  EXPECT_EQ(NumberToText(255), "255");
  EXPECT_EQ(NumberToText(-7), "-7");
}

TEST(ListedWithOrTest, CommasAndOneOrBeforeTheLast) {
  EXPECT_EQ(ListedWithOr({}), "");
  EXPECT_EQ(ListedWithOr({"a"}), "a");
  EXPECT_EQ(ListedWithOr({"a", "b"}), "a or b");
  EXPECT_EQ(ListedWithOr({"a", "b", "c"}), "a, b or c");
}

}  // namespace
}  // namespace corvane
