// SPDX-License-Identifier: MIT
// corvane through the sound card, as a user runs it: ALSA's own file output, and the tests' card
// that plays on the clock and records its line. What the line got is heard back by the deck's
// own receiver and must be the simulated run's: the same presses at the same times.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/corvane_command.h"
#include "driver/program.h"
#include "platform/host/host_platform.h"
#include "platform/program_exit.h"
#include "testing/host_options.h"
#include "testing/option_transmitter.h"
#include "testing/process_stalls.h"
#include "testing/sim_disc.h"
#include "testing/sound_check.h"
#include "testing/temp_folder.h"

namespace corvane {
namespace {

using namespace std::chrono_literals;
using test::TempFolder;

std::string Example(const std::string& name) {
  return TempFolder::Contents(std::string(CORVANE_EXAMPLES_DIR) + "/" + name);
}

/// A short whole disc: a title, a track above 9, keyboard codes and short waits.
const std::string kDisc = "Disc\r\n1) Ab\r\n12) Cd 9\r\n";
const std::string kDiscIni =
    "CommandDelay=30\r\nSetNameModeDelay=100\r\nChangeTitleModeDelay=100\r\n";

struct CommandRun {
  int exit_code;
  std::string console;
  std::string err;
};

/// corvane with `args` in a folder holding `titles` and `ini`, its sound cards looked up in
/// `sound_config` (the system's when empty), while `meanwhile` runs beside it.
CommandRun Corvane(const std::vector<std::string>& args, const std::string& titles,
                   const std::string& ini, const std::string& sound_config,
                   const std::function<void()>& meanwhile = {}) {
  TempFolder folder(TempFolder::Use::kAsCurrentDirectory);
  folder.Write("titles.txt", titles);
  folder.Write("Corvane.ini", ini);
  std::ostringstream out, err;
  const std::string console_path = folder.Path("console");
  const int console = open(console_path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  CorvaneSetup setup;
  setup.out = &out;
  setup.err = &err;
  setup.platform = test::Io(-1, console);
  setup.platform.notices = &err;
  setup.transmitters.sound_config = sound_config;
  setup.port_library = [] {
    ADD_FAILURE() << "a parallel port was looked for";
    return SystemPortLibrary();
  };
  std::thread beside;
  if (meanwhile) beside = std::thread(meanwhile);
  const int exit_code = RunCorvaneCommand(args, setup);
  if (beside.joinable()) beside.join();
  close(console);
  return {exit_code, TempFolder::Contents(console_path), err.str()};
}

TEST(SoundHostTest, TheExamplesThroughAlsasFileOutputGiveTheDeckTheSimulatedRun) {
  TempFolder folder;
  const std::string file = folder.Path("run.wav");
  const std::string device = "file:'" + file + "',wav";
  const std::string titles = Example("titles.txt");
  const std::string ini = Example("Corvane.ini");
  const CommandRun run =
      Corvane({"--transmitter", "audio:" + device, "titles.txt"}, titles, ini, "");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const SimRun sim = test::SimulateDisc(titles, ini + "Transmitter=audio\r\n");
  EXPECT_EQ(run.console, sim.console);
  EXPECT_EQ(run.err.rfind("corvane: sending 6 titles in 95 key presses through the sound card " +
                              device + " at 192 kHz takes 23.430 s\n",
                          0),
            0u)
      << run.err;
  test::ExpectHeardAsSimulated(test::HearFile(file), sim);
}

TEST(SoundHostTest, AWholeDiscOnTheCardsClockWithTheMachineStalledGivesTheDeckTheSimulatedRun) {
  // 5 ms every 100 ms: the card's buffer holds, so both what the program wrote (ALSA's file
  // output) and what the card played are the simulated run's, to the frame.
  TempFolder folder;
  const std::string line = folder.Path("line.wav");
  const std::string written = folder.Path("written.wav");
  std::unique_ptr<test::ProcessStalls> stalls;
  const CommandRun run = Corvane({"--transmitter", "audio:filed", "titles.txt"}, kDisc, kDiscIni,
                                 test::ClockCards(line, written), [&] {
                                   stalls = std::make_unique<test::ProcessStalls>(100ms, 5ms);
                                 });
  stalls.reset();
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const SimRun sim = test::SimulateDisc(kDisc, kDiscIni + "Transmitter=audio\r\n");
  EXPECT_EQ(run.console, sim.console);
  EXPECT_NE(run.err.find(" through the sound card filed at 96 kHz takes "), std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("corvane: done: 3 titles sent\n"), std::string::npos) << run.err;
  test::ExpectHeardAsSimulated(test::HearFile(written), sim);
  test::ExpectHeardAsSimulated(test::HearFile(line), sim);
}

/// Every press the line got is whole and one of the simulated run's, in its order.
void ExpectWholePressesOf(const test::HeardSound& heard, const SimRun& sim) {
  EXPECT_EQ(heard.damaged_frames, 0);
  ASSERT_LE(heard.presses.size(), sim.presses.size());
  for (size_t k = 0; k < heard.presses.size(); ++k) {
    EXPECT_EQ(heard.presses[k].key, sim.presses[k].key) << "press " << k;
    EXPECT_EQ(heard.presses[k].frames, 3) << "press " << k;
  }
}

TEST(SoundHostTest, ATerminationStopsAfterWholeCodesAndTheCardPlaysOutWhatItHolds) {
  TempFolder folder;
  const std::string line = folder.Path("line.wav");
  const std::string titles = Example("titles.txt");
  const std::string ini = Example("Corvane.ini");
  const CommandRun run = Corvane({"--transmitter", "audio:card", "titles.txt"}, titles, ini,
                                 test::ClockCards(line, ""), [] {
                                   std::this_thread::sleep_for(1500ms);  // into the run
                                   kill(getpid(), SIGTERM);
                                 });
  EXPECT_EQ(run.exit_code, 128 + SIGTERM);
  EXPECT_NE(run.err.find("corvane: the sound card plays out the 0."), std::string::npos) << run.err;
  EXPECT_NE(run.err.find(" s it holds; the codes in it go out whole\n"), std::string::npos);
  const test::HeardSound heard = test::HearFile(line);
  const SimRun sim = test::SimulateDisc(titles, ini + "Transmitter=audio\r\n");
  EXPECT_GT(heard.presses.size(), 0u);
  EXPECT_LT(heard.presses.size(), sim.presses.size());
  ExpectWholePressesOf(heard, sim);
}

TEST(SoundHostTest, CtrlZPlaysOutWhatTheCardHoldsStopsAndGoesOnWithWholeCodes) {
  // In a process group of its own in the test's session, so that the stop stops it.
  TempFolder folder(TempFolder::Use::kAsCurrentDirectory);
  folder.Write("titles.txt", kDisc);
  folder.Write("Corvane.ini", kDiscIni);
  const std::string line = folder.Path("line.wav");
  const std::string notices = folder.Path("notices");
  std::cout.flush();
  const pid_t child = fork();
  if (child == 0) {
    setpgid(0, 0);
    int code = 100;
    {
      std::ofstream told(notices);
      HostPlatform::Options options = test::Quiet();
      options.notices = &told;
      options.transmitters = HostTransmitters{.sound_config = test::ClockCards(line, "")};
      HostPlatform host({"titles.txt"}, options);
      RunObserver no_observer;
      RunOptions run;
      run.transmitter = test::OptionTransmitter("audio:card");
      code = RunCorvane(host.dos(), host.pc(), told, no_observer, run);
    }
    _exit(code);
  }
  ASSERT_GT(child, 0);
  std::this_thread::sleep_for(1s);  // into the run
  kill(child, SIGTSTP);
  int status = 0;
  EXPECT_EQ(waitpid(child, &status, WUNTRACED), child);
  EXPECT_TRUE(WIFSTOPPED(status));
  std::this_thread::sleep_for(300ms);
  kill(child, SIGCONT);
  EXPECT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(TempFolder::Contents(notices), "");  // it did not run dry
  const SimRun sim = test::SimulateDisc(kDisc, kDiscIni + "Transmitter=audio\r\n");
  const test::HeardSound heard = test::HearFile(line);
  EXPECT_EQ(heard.presses.size(), sim.presses.size());
  ExpectWholePressesOf(heard, sim);
  EXPECT_EQ(heard.track_titles, sim.track_titles);
}

TEST(SoundHostTest, ASoundCardThatCannotBeHadStopsTheRunBeforeThePreview) {
  const CommandRun run = Corvane({"--transmitter", "audio:nosuch", "titles.txt"}, kDisc, "", "");
  EXPECT_EQ(run.exit_code, kNoTransmitterExitCode);
  EXPECT_EQ(run.console, "");
  EXPECT_EQ(run.err,
            "corvane: cannot open the sound card nosuch: no such device (aplay -l lists the sound "
            "cards, aplay -L the devices)\n"
            "corvane: nothing was sent; corvane-sim shows what the titles would do, and "
            "--no-transmitter times a real run without a deck\n");
}

}  // namespace
}  // namespace corvane
