// SPDX-License-Identifier: MIT
#include "driver/text_spaces.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(TrimSpacesTest, RemovesOnlySpacesAtTheEnds) {
  EXPECT_EQ(TrimSpaces("  a b  "), "a b");
  EXPECT_EQ(TrimSpaces("\ta\t "), "\ta\t");
  EXPECT_EQ(TrimSpaces("    "), "");
  EXPECT_EQ(TabsToSpaces("\ta\t\tb"), " a  b");
}

}  // namespace
}  // namespace corvane
