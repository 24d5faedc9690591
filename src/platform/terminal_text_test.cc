// SPDX-License-Identifier: MIT
#include "platform/terminal_text.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(TerminalTextTest, ControlBytesShowAsStandInsAndEverythingElseStays) {
  struct Case {
    std::string text;
    std::string shown;
  };
  const Case cases[] = {
      {"A\x1b]0;pwned\x07", "A^[]0;pwned^G"},  // would set the window title
      {std::string("\0\x01\x1f", 3), "^@^A^_"},
      {"a\x7f", "a^?"},
      {"\x9b"
       "31m \xc2\x9b",
       "?31m \xc2?"},  // C1 CSI, alone and as UTF-8
      {"line\n", "line\n"},
      {" ~\xa0\xe9\xff", " ~\xa0\xe9\xff"},
  };
  for (const Case& c : cases) EXPECT_EQ(VisibleOnTerminal(c.text), c.shown) << c.text;
}

}  // namespace
}  // namespace corvane
