// SPDX-License-Identifier: MIT
#include "entry/character_echo.h"

#include <gtest/gtest.h>

#include "platform/program_exit.h"
#include "platform/sim/simulation.h"

namespace corvane {
namespace {

TEST(EchoAndPollKeyboardTest, ReadsEveryWaitingKeyAfterTheEcho) {
  Simulation sim;
  for (uint8_t key : {uint8_t{'x'}, uint8_t{0}, uint8_t{59}, uint8_t{'y'}}) sim.ScriptKey(0, key);
  EchoAndPollKeyboard(sim.dos(), '\xE1', ' ');
  EXPECT_EQ(sim.console(), "\xE1");
  EXPECT_FALSE(sim.dos().KeyPressed());
}

TEST(EchoAndPollKeyboardTest, EscAmongWaitingKeysStopsWithZeroAtTheEsc) {
  Simulation sim;
  for (uint8_t key : {uint8_t{'x'}, Dos::kEsc, uint8_t{'y'}}) sim.ScriptKey(0, key);
  try {
    EchoAndPollKeyboard(sim.dos(), 'A', 'A');
    FAIL() << "Esc did not stop the program";
  } catch (const ProgramStop& stop) {
    EXPECT_EQ(stop.exit_code, 0);
  }
  EXPECT_EQ(sim.console(), "A");
  // The keys behind the Esc are left where they were.
  ASSERT_TRUE(sim.dos().KeyPressed());
  EXPECT_EQ(sim.dos().ReadKey(), 'y');
}

TEST(EchoAndPollKeyboardTest, AKeyScriptedLaterIsNotWaitedFor) {
  Simulation sim;
  sim.ScriptKey(Ms(1), Dos::kEsc);
  EchoAndPollKeyboard(sim.dos(), 'A', 'A');
  EXPECT_EQ(sim.now(), 0);
}

}  // namespace
}  // namespace corvane
