// SPDX-License-Identifier: MIT
// Whole runs through an infrared transmitter against the same runs on the parallel port: the
// deck ends up with the same titles from the same presses, and every code takes the same time,
// the trailing space that the transmitter waits after each list included.

#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/sim_run.h"
#include "remote/code_player.h"
#include "testing/option_transmitter.h"
#include "testing/sim_disc.h"

namespace corvane {
namespace {

using test::SimulateDisc;

/// One unit of the frames: a sample on the parallel port.
constexpr MachineTime kUnit = CodePlayer::SampleDivisor * kUnitsPerCycle;
constexpr MachineTime kMicrosecond = kUnitsPerSecond / 1'000'000;

const std::string kTitles = "Disc\r\nOne AA\r\n123) Zz 9\r\n";

std::vector<std::string> WarningTexts(const SimRun& run) {
  std::vector<std::string> texts;
  for (const deck::DeckWarning& w : run.deck_warnings) texts.push_back(w.text);
  return texts;
}

void ExpectSameDeck(const SimRun& port, const SimRun& infrared) {
  EXPECT_EQ(infrared.exit_code, port.exit_code);
  EXPECT_EQ(infrared.console, port.console);
  EXPECT_EQ(infrared.disc_title, port.disc_title);
  EXPECT_EQ(infrared.track_titles, port.track_titles);
  EXPECT_EQ(WarningTexts(infrared), WarningTexts(port));
  ASSERT_EQ(infrared.presses.size(), port.presses.size());
  for (size_t i = 0; i < port.presses.size(); ++i) {
    EXPECT_EQ(infrared.presses[i].key, port.presses[i].key) << "press " << i;
    EXPECT_EQ(infrared.presses[i].frames, port.presses[i].frames) << "press " << i;
  }
}

TEST(LircRunTest, DeckAndScheduleEqualTheParallelPorts) {
  // 30 ms of command delay and the trailing space still part equal codes; without the trailing
  // space a deck would take them as one press.
  for (const char* keyb : {"1", "0"}) {
    SCOPED_TRACE(std::string("UseKeybRemoteCodes=") + keyb);
    const std::string ini = std::string("UseKeybRemoteCodes=") + keyb + "\r\nCommandDelay=30\r\n";
    const SimRun port = SimulateDisc(kTitles, ini);
    const SimRun infrared = SimulateDisc(kTitles, ini + "Transmitter=/dev/lirc0\r\n");
    ExpectSameDeck(port, infrared);
    EXPECT_EQ(infrared.track_titles.at(123), "Zz 9");
    // The port's first mark comes one tick after its play starts; the transmitter's first pulse
    // at once. Each code then takes the same time on both, its trailing space included, to the
    // microsecond that the pulse list rounds each edge to.
    const auto& presses = port.presses;
    for (size_t k = 0; k < presses.size(); ++k) {
      const MachineTime shift = presses[k].start - infrared.presses[k].start;
      EXPECT_NEAR(shift, kUnit, static_cast<MachineTime>(k + 1) * kMicrosecond) << "press " << k;
    }
    const auto codes = static_cast<MachineTime>(presses.size());
    EXPECT_NEAR(port.end, infrared.end, codes * kMicrosecond);
  }
}

TEST(LircRunTest, WithoutCommandDelayTheTrailingSpaceStillSeparatesTheCodes) {
  // Equal codes without a pause run into one press on the port; through the infrared
  // transmitter they must do exactly the same, not run into each other's frames.
  const std::string ini = "CommandDelay=0\r\nStopDelay=0\r\n";
  const SimRun port = SimulateDisc(kTitles, ini);
  const SimRun infrared = SimulateDisc(kTitles, ini + "Transmitter=lirc\r\n");
  ExpectSameDeck(port, infrared);
  EXPECT_EQ(infrared.track_titles.at(1), "One A");
}

TEST(LircRunTest, AnUnusableTransmitterStopsTheRunBeforeTheFirstCodeARefusedOneWhereItHappens) {
  const std::string ini = "Transmitter=/dev/lirc0\r\n";
  struct Case {
    SimSetup fault;
    int exit_code;
    std::string err;
    std::string console_end;  // the last line of the console
    size_t presses;
  } const cases[] = {
      {[](Simulation& sim) { sim.FailTransmitterOpen("permission denied; join the group video"); },
       8,
       "corvane: run-time error: cannot open the infrared transmitter /dev/lirc0: permission "
       "denied; join the group video\n",
       std::string(79, '-') + "\n", 0},
      {[](Simulation& sim) { sim.RefuseTransmissionsFrom(3); }, 9,
       "corvane: run-time error: the infrared transmitter /dev/lirc0 refused a code\n", " MD) Di",
       3},  // stop, name entry, "D"; "i" is echoed, then refused
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.exit_code);
    std::ostringstream err;
    const SimRun run = RunOnVirtualDeck({"titles.txt"}, err, nullptr, [&](Simulation& sim) {
      test::TitlesAndSettings(kTitles, ini)(sim);
      c.fault(sim);
    });
    EXPECT_EQ(run.exit_code, c.exit_code);
    EXPECT_EQ(err.str(), c.err);
    EXPECT_TRUE(run.console.ends_with(c.console_end)) << run.console;
    EXPECT_EQ(run.console.find("Sending data") != std::string::npos, c.presses > 0);
    EXPECT_EQ(run.presses.size(), c.presses);
  }
}

TEST(LircRunTest, ATerminationWhileACodeIsSentEndsTheRunAfterTheWholeCode) {
  std::ostringstream err;
  // The first code, the stop, goes out from 65 ms on, for about 80 ms.
  const SimRun run = RunOnVirtualDeck({"titles.txt"}, err, nullptr, [](Simulation& sim) {
    test::TitlesAndSettings(kTitles, "Transmitter=lirc\r\n")(sim);
    sim.ScriptTermination(Ms(100), SIGTERM);
  });
  EXPECT_EQ(run.exit_code, Dos::kSignalExitBase + SIGTERM);
  EXPECT_EQ(err.str(), "");
  ASSERT_EQ(run.presses.size(), 1u);
  EXPECT_EQ(run.presses[0].frames, 3);
  EXPECT_TRUE(run.deck_warnings.empty());
}

TEST(LircRunTest, TheTransmitterOptionWinsOverTheSetting) {
  for (const std::optional<std::string>& option :
       {std::optional<std::string>{}, std::optional<std::string>{"/dev/lirc3"},
        std::optional<std::string>{"parport"}}) {
    SCOPED_TRACE(option.value_or("no option"));
    RunOptions options;
    if (option) options.transmitter = test::OptionTransmitter(*option);
    std::ostringstream err;
    const SimRun run =
        RunOnVirtualDeck({"titles.txt"}, err, nullptr,
                         test::TitlesAndSettings(kTitles, "Transmitter=/dev/lirc0\r\n"), options);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(run.settings.Transmitter.text, option.value_or("/dev/lirc0"));
    EXPECT_EQ(run.track_titles.at(123), "Zz 9");
  }
}

}  // namespace
}  // namespace corvane
