// SPDX-License-Identifier: MIT
// corvane-sim --wav: the whole run as a sound output plays it to two infrared LEDs, heard back
// by the deck's own receiver, gives the deck exactly the presses of the simulated run, at the
// same times.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "app/sim_command.h"
#include "app/sim_run.h"
#include "platform/program_exit.h"
#include "testing/sim_disc.h"
#include "testing/sound_check.h"
#include "testing/temp_folder.h"

namespace corvane {
namespace {

using test::TempFolder;

std::string Example(const std::string& name) {
  return TempFolder::Contents(std::string(CORVANE_EXAMPLES_DIR) + "/" + name);
}

struct Command {
  int exit_code;
  std::string out;
  std::string err;
};

Command Sim(const std::vector<std::string>& args, const std::string& titles,
            const std::string& ini) {
  std::ostringstream out, err;
  const int code = RunSimCommand(args, out, err, test::TitlesAndSettings(titles, ini));
  return {code, out.str(), err.str()};
}

TEST(SoundRunTest, TheExamplesAsSoundGiveTheDeckThePressesOfTheSimulatedRun) {
  const std::string titles = Example("titles.txt");
  for (const char* transmitter : {"", "Transmitter=lirc\r\n", "Transmitter=audio:hw:1\r\n"}) {
    SCOPED_TRACE(transmitter);
    const std::string ini = Example("Corvane.ini") + transmitter;
    TempFolder folder;
    const Command got = Sim({"--wav", folder.Path("run.wav"), "titles.txt"}, titles, ini);
    ASSERT_EQ(got.exit_code, 0) << got.err;
    EXPECT_EQ(got.err, "");
    const SimRun run = test::SimulateDisc(titles, ini);
    ASSERT_FALSE(run.presses.empty());
    const test::HeardSound heard = test::HearFile(folder.Path("run.wav"));
    EXPECT_EQ(heard.sound.rate, 96000u);
    test::ExpectHeardAsSimulated(heard, run);
    // The sound lasts the whole run.
    EXPECT_NEAR(heard.sound.end, run.end, kUnitsPerSecond / 96000);
  }
}

TEST(SoundRunTest, AFileThatCanBeRewoundHoldsTheRealSizes) {
  TempFolder folder;
  const std::string path = folder.Path("run.wav");
  const auto size_at = [](const std::string& bytes, size_t at) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i)
      value |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + i])) << (8 * i);
    return value;
  };
  ASSERT_EQ(Sim({"--wav", path, "titles.txt"}, "Disc\r\n", "").exit_code, 0);
  const std::string file = TempFolder::Contents(path);
  ASSERT_GT(file.size(), 44u);
  EXPECT_EQ(size_at(file, 4), file.size() - 8);
  EXPECT_EQ(size_at(file, 40), file.size() - 44);
}

TEST(SoundRunTest, TheSoundCanGoToStandardOutputWithTheConsoleOnStandardError) {
  const Command got = Sim({"--wav", "-", "titles.txt"}, "Disc\r\n", "");
  EXPECT_EQ(got.exit_code, 0);
  EXPECT_EQ(got.out.rfind("RIFF", 0), 0u);
  EXPECT_NE(got.err.find(" MD) Disc\n"), std::string::npos);
}

TEST(SoundRunTest, AnUnmodulatedSignalLeavesNoFile) {
  TempFolder folder;
  const Command got =
      Sim({"--wav", folder.Path("run.wav"), "titles.txt"}, "Disc\r\n", "IrCarrier=0\r\n");
  EXPECT_EQ(got.exit_code, kSimFileError);
  EXPECT_EQ(got.err,
            "corvane-sim: --wav: a sound output lets no steady level through, so it cannot send "
            "the unmodulated signal that IrCarrier=0 asks for; set IrCarrier=40000, the carrier "
            "of the deck's own remote\n");
  EXPECT_NE(got.out.find("The deck will show:"), std::string::npos);
  EXPECT_EQ(folder.Entries(), 0);
}

TEST(SoundRunTest, TheSoundCardsTwinRefusesAnUnmodulatedSignalAsTheCardDoes) {
  std::ostringstream err;
  const SimRun run =
      RunOnVirtualDeck({"titles.txt"}, err, nullptr,
                       test::TitlesAndSettings("Disc\r\n", "Transmitter=audio\r\nIrCarrier=0\r\n"));
  EXPECT_EQ(run.exit_code, kNoTransmitterExitCode);
  EXPECT_EQ(err.str(),
            "corvane: run-time error: cannot use the sound card default: a sound output lets no "
            "steady level through, so it cannot send the unmodulated signal that IrCarrier=0 asks "
            "for; set IrCarrier=40000, the carrier of the deck's own remote\n");
  EXPECT_EQ(run.press_count, 0);
}

TEST(SoundRunTest, PrintSettingsNamesTheSoundCard) {
  const Command got = Sim({"--print-settings"}, "", "Transmitter=AUDIO:hw:CARD=USB\r\n");
  EXPECT_EQ(got.exit_code, 0);
  EXPECT_NE(got.out.find("\nTransmitter=audio:hw:CARD=USB Corvane.ini, line 1 (the sound card "
                         "hw:CARD=USB)\n"),
            std::string::npos)
      << got.out;
}

}  // namespace
}  // namespace corvane
