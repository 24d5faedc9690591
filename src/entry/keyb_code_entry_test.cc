// SPDX-License-Identifier: MIT
#include "entry/keyb_code_entry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/program_exit.h"
#include "testing/recording_output.h"

namespace corvane {
namespace {

using test::RecordingOutput;

TEST(KeybCodeTest, CharacterBitsThenTheFixedTail) {
  struct Case {
    char ch;
    const char* code;
  };
  const Case cases[] = {
      {'A', "10000010101110000110"}, {'b', "01000110101110000110"}, {' ', "00000100101110000110"},
      {'Z', "01011010101110000110"}, {'z', "01011110101110000110"}, {'_', "11111010101110000110"},
      {'0', "00001100101110000110"}, {'`', "00000110101110000110"},
  };
  for (const Case& c : cases) EXPECT_EQ(KeybCode(c.ch).view(), c.code) << "'" << c.ch << "'";
}

TEST(KeybCodeTest, BytesTheDeckCannotTypeGoAsASpace) {
  const std::string space(KeybCode(' ').view());
  for (char ch :
       {'[', '\\', ']', '^', '{', '|', '}', '~', '\x7F', '\x00', '\x1F', '\x80', '\xE1', '\xFF'}) {
    EXPECT_EQ(KeybCode(ch).view(), space) << "byte " << int(static_cast<unsigned char>(ch));
  }
}

TEST(KeybCodeTest, CharBitsCodeIsLeastSignificantBitFirst) {
  EXPECT_EQ(CharBitsCode(0x00).view(), "00000000");
  EXPECT_EQ(CharBitsCode(0x01).view(), "10000000");
  EXPECT_EQ(CharBitsCode(0x80).view(), "00000001");
  EXPECT_EQ(CharBitsCode(0xE1).view(), "10000111");
}

TEST(EnterTitleByKeybCodesTest, EchoesAndSendsOneCodePerCharacter) {
  Simulation sim;
  RecordingOutput out(sim, 0);
  EnterTitleByKeybCodes(sim.dos(), out, "Ab~");
  EXPECT_EQ(sim.console(), "Ab~");
  EXPECT_EQ(out.codes(), (std::vector<std::string>{"10000010101110000110", "01000110101110000110",
                                                   "00000100101110000110"}));
  EXPECT_TRUE(sim.waits().empty());
}

TEST(EnterTitleByKeybCodesTest, EmptyTitleWritesAndSendsNothing) {
  Simulation sim;
  RecordingOutput out(sim, 65);
  EnterTitleByKeybCodes(sim.dos(), out, "");
  EXPECT_EQ(sim.console(), "");
  EXPECT_TRUE(out.sent().empty());
  EXPECT_EQ(sim.now(), 0);
}

TEST(EnterTitleByKeybCodesTest, EscDuringACodeStopsAtTheNextCharactersEcho) {
  const std::string title = "ABCD";
  std::vector<test::SentCode> unstopped;
  {
    Simulation sim;
    RecordingOutput out(sim, 65);
    EnterTitleByKeybCodes(sim.dos(), out, title);
    unstopped = out.sent();
  }
  for (size_t i = 1; i < title.size(); ++i) {
    Simulation sim;
    RecordingOutput out(sim, 65);
    sim.ScriptKey(unstopped[i - 1].time + 1, Dos::kEsc);
    try {
      EnterTitleByKeybCodes(sim.dos(), out, title);
      ADD_FAILURE() << "Esc during character " << i << " did not stop the program";
    } catch (const ProgramStop& stop) {
      EXPECT_EQ(stop.exit_code, 0);
    }
    EXPECT_EQ(sim.console(), title.substr(0, i + 1));
    EXPECT_EQ(out.sent(), std::vector(unstopped.begin(), unstopped.begin() + long(i)));
    // The code that was playing finished.
    EXPECT_EQ(sim.now(), unstopped[i].time - Ms(65));
  }
}

}  // namespace
}  // namespace corvane
