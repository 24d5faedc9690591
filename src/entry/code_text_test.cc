// SPDX-License-Identifier: MIT
#include "entry/code_text.h"

#include <gtest/gtest.h>

#include <string>

namespace corvane {
namespace {

TEST(CodeTextTest, KeepsTheFirst25Characters) {
  const std::string long_text = "0123456789012345678901234567890";
  CodeText text(long_text);
  EXPECT_EQ(text.view(), long_text.substr(0, 25));
  text.Append('x');
  EXPECT_EQ(text.view(), long_text.substr(0, 25));

  CodeText grown(std::string(24, '1'));
  grown.Append("01");
  EXPECT_EQ(grown.view(), std::string(24, '1') + "0");
  EXPECT_TRUE(CodeText().empty());
  EXPECT_FALSE(grown.empty());
}

}  // namespace
}  // namespace corvane
