// SPDX-License-Identifier: MIT
#include "entry/char_mode_entry.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "entry/keyb_code_entry.h"
#include "platform/program_exit.h"
#include "remote/key_codes.h"
#include "testing/recording_output.h"

namespace corvane {
namespace {

using test::PlayingTime;
using test::RecordingOutput;
using test::Trace;
using Codes = std::vector<std::string>;

const std::string T(TitleModeCode);
const std::string N(NumberModeCode);
const std::string W = test::WaitOf(860);
// The deck keys of the characters these tests type.
const std::string kA = "101110011110";  // 'A', 'a'
const std::string kB = "011110011110";  // 'B', 'b'
const std::string k1 = "000000011110";  // '1', 'F'
const std::string kX = "000100111110";  // 'X', 'x'
const std::string kSpace = "001100111110";
const std::string kQuestion = "011001011110";

/// The wait after each mode code: the ChangeTitleModeDelay setting's default.
constexpr uint16_t kModeDelay = 860;

/// The codes and mode waits of typing `title` (no command delay, so only mode waits show).
Codes TraceOf(std::string_view title, std::string* console = nullptr) {
  Simulation sim;
  RecordingOutput out(sim, 0);
  EnterTitleByCharModes(sim.dos(), out, kModeDelay, title);
  if (console) *console = sim.console();
  return Trace(sim, out);
}

TEST(EnterTitleByCharModesTest, SwitchesModesOnlyWhereACharacterNeedsIt) {
  struct Case {
    std::string title;
    Codes trace;
  };
  const Case cases[] = {
      {"Ab1", {kA, T, W, kB, N, W, k1}},
      {"a1A", {T, W, kA, N, W, k1, T, W, T, W, kA}},
      {"1 x", {N, W, k1, T, W, kSpace, T, W, kX}},
      {"F1", {k1, N, W, k1}},
      {"1,", {N, W, k1, T, W, kQuestion}},
      {"A_&#\xE1", {kA, kQuestion, kQuestion, kQuestion, kQuestion}},
      {"", {}},
  };
  for (const Case& c : cases) {
    std::string console;
    EXPECT_EQ(TraceOf(c.title, &console), c.trace) << c.title;
    EXPECT_EQ(console, c.title);
  }
}

TEST(EnterTitleByCharModesTest, EveryModeTransition) {
  // Titles that leave the deck in each state: (deck, letter mode) = (upper, upper), (lower,
  // lower), (number, upper), (number, lower).
  const std::string kUpper = "", kLower = "a", kNumberUpper = "1", kNumberLower = "a1";
  struct Case {
    std::string before;
    char ch;
    Codes codes;
  };
  const Case cases[] = {
      {kUpper, 'A', {kA}},
      {kUpper, 'a', {T, W, kA}},
      {kUpper, '1', {N, W, k1}},
      {kUpper, ' ', {kSpace}},
      {kLower, 'A', {T, W, kA}},
      {kLower, 'a', {kA}},
      {kLower, '1', {N, W, k1}},
      {kLower, ' ', {kSpace}},
      {kNumberUpper, 'A', {T, W, kA}},
      {kNumberUpper, 'a', {T, W, T, W, kA}},
      {kNumberUpper, '1', {k1}},
      {kNumberUpper, ' ', {T, W, kSpace}},
      {kNumberLower, 'A', {T, W, T, W, kA}},
      {kNumberLower, 'a', {T, W, kA}},
      {kNumberLower, '1', {k1}},
      {kNumberLower, ' ', {T, W, kSpace}},
  };
  for (const Case& c : cases) {
    const Codes before = TraceOf(c.before);
    Codes expected = before;
    expected.insert(expected.end(), c.codes.begin(), c.codes.end());
    EXPECT_EQ(TraceOf(c.before + c.ch), expected) << "'" << c.ch << "' after \"" << c.before << '"';
  }
}

TEST(EnterTitleByCharModesTest, UpperCaseAndPunctuationNeedNoModeCode) {
  const std::string title = "HELLO (WORLD)! ?/-.'";
  const Codes trace = TraceOf(title);
  EXPECT_EQ(trace.size(), title.size());
  for (const std::string& item : trace) {
    EXPECT_NE(item, T);
    EXPECT_NE(item, N);
    EXPECT_NE(item, W);
  }
}

TEST(EnterTitleByCharModesTest, EveryTitleStartsAgainFromUpperCase) {
  Simulation sim;
  RecordingOutput out(sim, 0);
  EnterTitleByCharModes(sim.dos(), out, kModeDelay, "b1");
  EnterTitleByCharModes(sim.dos(), out, kModeDelay, "A");
  EXPECT_EQ(Trace(sim, out), (Codes{T, W, kB, N, W, k1, kA}));
}

TEST(EnterTitleByCharModesTest, CommandDelayBeforeEveryCodeModeWaitAfterEveryModeCode) {
  Simulation sim;
  RecordingOutput out(sim, 65);
  EnterTitleByCharModes(sim.dos(), out, kModeDelay, "a1");

  std::vector<std::pair<MachineTime, uint16_t>> expected;
  MachineTime t = 0;
  auto code = [&](const std::string& c) {
    expected.push_back({t, 65});
    t += Ms(65) + PlayingTime(c);
  };
  auto mode_wait = [&] {
    expected.push_back({t, 860});
    t += Ms(860);
  };
  code(T), mode_wait(), code(kA), code(N), mode_wait(), code(k1);

  std::vector<std::pair<MachineTime, uint16_t>> waits;
  for (const Simulation::Wait& w : sim.waits()) waits.push_back({w.start, w.ms});
  EXPECT_EQ(waits, expected);
  EXPECT_EQ(sim.now(), t);
}

/// Runs `enter`; true when it stopped the program with exit code 0.
bool StopsWithZero(const std::function<void()>& enter) {
  try {
    enter();
  } catch (const ProgramStop& stop) {
    return stop.exit_code == 0;
  }
  return false;
}

TEST(EnterTitleByCharModesTest, EscDuringACodeOrAModeWaitStopsBeforeTheNextCharactersCodes) {
  // "a1": TitleModeCode plays from 65 ms, its wait follows, then 'a' plays.
  const MachineTime mode_code_end = Ms(65) + PlayingTime(T);
  const MachineTime a_start = mode_code_end + Ms(860) + Ms(65);
  for (MachineTime esc_at : {mode_code_end + Ms(100), a_start + 1}) {
    Simulation sim;
    RecordingOutput out(sim, 65);
    sim.ScriptKey(esc_at, Dos::kEsc);
    EXPECT_TRUE(StopsWithZero([&] { EnterTitleByCharModes(sim.dos(), out, kModeDelay, "a1"); }))
        << esc_at;
    EXPECT_EQ(sim.console(), "a1");
    EXPECT_EQ(out.codes(), (Codes{T, kA}));
    EXPECT_EQ(sim.now(), a_start + PlayingTime(kA));
  }
}

TEST(TitleEntryEscTest, EscAfterTheLastCharacterStopsAtTheFirstCharacterOfTheNextTitle) {
  using Entry = std::function<void(Simulation&, CodeOutput&, std::string_view)>;
  const Entry by_keyb = [](Simulation& sim, CodeOutput& out, std::string_view title) {
    EnterTitleByKeybCodes(sim.dos(), out, title);
  };
  const Entry by_modes = [&](Simulation& sim, CodeOutput& out, std::string_view title) {
    EnterTitleByCharModes(sim.dos(), out, kModeDelay, title);
  };
  for (const auto& order : {std::pair{by_keyb, by_modes}, std::pair{by_modes, by_keyb}}) {
    const Entry& first = order.first;
    const Entry& second = order.second;
    MachineTime last_code_start;
    {
      Simulation sim;
      RecordingOutput out(sim, 0);
      first(sim, out, "AB");
      last_code_start = out.sent().back().time;
    }
    Simulation sim;
    RecordingOutput out(sim, 0);
    sim.ScriptKey(last_code_start + 1, Dos::kEsc);
    first(sim, out, "AB");
    ASSERT_EQ(out.sent().size(), 2u);
    EXPECT_TRUE(StopsWithZero([&] { second(sim, out, "xy"); }));
    EXPECT_EQ(sim.console(), "ABx");
    EXPECT_EQ(out.sent().size(), 2u);
  }
}

}  // namespace
}  // namespace corvane
