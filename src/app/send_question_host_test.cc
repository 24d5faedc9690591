// SPDX-License-Identifier: MIT
#include "app/send_question.h"

#include "app/corvane_command.h"
#include "testing/host_options.h"
#include "testing/sim_disc.h"
#include "testing/temp_folder.h"

#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

namespace corvane {
namespace {

/// A pseudo-terminal whose keys are typed as soon as the question has taken it out of line
/// mode, all at once, as a terminal sends a key's bytes.
struct Terminal {
  int master = -1;
  int slave = -1;
  std::thread typist;
  Terminal() { EXPECT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0); }
  ~Terminal() {
    if (typist.joinable()) typist.join();
    close(master);
    close(slave);
  }
  void TypeWhenAsked(const std::string& keys) {
    typist = std::thread([this, keys] {
      termios mode{};
      while (tcgetattr(slave, &mode) == 0 && (mode.c_lflag & ICANON)) std::this_thread::yield();
      (void)!write(master, keys.data(), keys.size());
    });
  }
};

bool SameMode(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

TEST(SendQuestionTest, EnterSendsEscQuitsAndOtherKeysArePassedOver) {
  const struct {
    const char* name;
    std::string keys;
    SendAnswer answer;
  } cases[] = {
      {"Enter", "\r", SendAnswer::kSend},
      {"Esc", "\x1b", SendAnswer::kQuit},
      {"letters, then Enter", "yes\r", SendAnswer::kSend},
      {"an arrow key is no Esc", "\x1b[A\r", SendAnswer::kSend},
      {"Ctrl-C", "\x03", SendAnswer::kBreak},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Terminal terminal;
    termios before{};
    ASSERT_EQ(tcgetattr(terminal.slave, &before), 0);
    terminal.TypeWhenAsked(c.keys);
    EXPECT_EQ(AskToSend(terminal.slave), c.answer);
    termios after{};
    ASSERT_EQ(tcgetattr(terminal.slave, &after), 0);
    EXPECT_TRUE(SameMode(before, after));
  }
}

TEST(SendQuestionTest, EscAtTheQuestionSendsNothingAndEndsWithStatusZero) {
  // The preview warns of the ',' that the deck's character keys lack.
  const test::TempFolder folder(test::TempFolder::Use::kAsCurrentDirectory);
  folder.Write("titles.txt", "Hits, Vol. 2\r\n");
  folder.Write("Corvane.ini", "UseKeybRemoteCodes=0\r\n");
  Terminal terminal;
  terminal.TypeWhenAsked("\x1b");
  std::ostringstream err;
  CorvaneSetup setup;
  setup.err = &err;
  setup.platform = test::Quiet();
  setup.question_tty = terminal.slave;
  const int exit_code = RunCorvaneCommand({"--no-transmitter", "titles.txt"}, setup);
  EXPECT_EQ(exit_code, 0);
  EXPECT_TRUE(
      err.str().ends_with("corvane: warning: the disc: the deck gets ',' as '?' in \"Hits, "
                          "Vol. 2\"\ncorvane: nothing was sent\n"))
      << err.str();
}

}  // namespace
}  // namespace corvane
