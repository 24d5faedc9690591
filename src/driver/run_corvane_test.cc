// SPDX-License-Identifier: MIT
// Whatever a user names on the command line or drags in as a titles file, the run ends with one of
// the program's own exit codes and nothing on the disk changes.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "driver/program.h"
#include "platform/disk/disk_files.h"
#include "platform/sim/simulation.h"
#include "testing/temp_folder.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;

const std::string kSeparator = std::string(79, '-') + "\n";
const std::string kSending = "Sending data to MiniDisc (press <Esc> to exit)\n" + kSeparator;
const std::string kQuickIni = "CommandDelay=0\r\nSetNameModeDelay=0\r\n";

struct RunOutcome {
  int exit_code;
  std::string console;
};

RunOutcome RunOn(const std::string& titles) {
  Simulation sim({"titles.txt"}, {.log_ports = false});
  sim.AddFile("titles.txt", titles);
  sim.AddFile("Corvane.ini", kQuickIni);
  std::ostringstream err;
  RunObserver no_observer;
  const int code = RunCorvane(sim.dos(), sim.pc(), err, no_observer);
  return {code, sim.console()};
}

/// The console after the sending line, up to the closing separator.
std::string TitleLines(const std::string& console) {
  const size_t start = console.find(kSending);
  if (start == std::string::npos) return "<no sending line>";
  return console.substr(start + kSending.size());
}

TEST(BadTitlesFileTest, GarbageEndsTheRunNormally) {
  std::string every_byte;
  for (int i = 0; i < 512; ++i) every_byte.push_back(static_cast<char>(i % 256));
  std::string comments;
  for (int i = 0; i < 1'000'000; ++i) comments += ";\n";
  struct Case {
    const char* name;
    std::string titles;
    std::string lines;  // the title lines on the console, with the closing separator
  };
  const Case cases[] = {
      {"NUL bytes", std::string("A\0B\r\n\0\r\n", 7),
       std::string(" MD) A\0B\n  1) \0\n", 16) + kSeparator},
      {"0x1A in the middle", "Disc\r\nOne\x1aTwo\r\nThree\r\n",
       " MD) Disc\n  1) One\n" + kSeparator},
      {"CR-only lines", "Disc\rOne\rTwo", " MD) Disc\n  1) One\n  2) Two\n" + kSeparator},
      {"a million comment lines", comments + "Disc\n", " MD) Disc\n" + kSeparator},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RunOutcome run = RunOn(c.titles);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(TitleLines(run.console), c.lines);
  }
  // Every byte value, twice over: 0x1A ends the file, whatever comes before it is typed.
  const RunOutcome binary = RunOn(every_byte);
  EXPECT_EQ(binary.exit_code, 0);
  EXPECT_TRUE(binary.console.ends_with("\n" + kSeparator)) << binary.console;
}

/// Runs a test inside a fresh directory of its own and goes back afterwards.
class TitlesOnDiskTest : public ::testing::Test {
 protected:
  void SetUp() override { std::ofstream("Corvane.ini") << kQuickIni; }
  static std::set<std::string> Entries() {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(".")) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }
  static RunOutcome RunWith(const std::string& argument) {
    Simulation sim({argument}, {.log_ports = false});
    DiskFiles disk;
    sim.ReadFilesFrom(&disk);
    std::ostringstream err;
    RunObserver no_observer;
    const int code = RunCorvane(sim.dos(), sim.pc(), err, no_observer);
    return {code, sim.console()};
  }

 private:
  test::TempFolder folder_{test::TempFolder::Use::kAsCurrentDirectory};
};

std::string OpenFailure(const std::string& argument) {
  return "Error - File \"" + argument + "\" not found.\n" + kSeparator;
}

TEST_F(TitlesOnDiskTest, NamesThatCannotBeReadAreReportedAsTypedAndRunNothing) {
  fs::create_directory("a folder");
  std::ofstream("secret.txt") << "Disc\n";
  fs::permissions("secret.txt", fs::perms::none);
  std::vector<std::string> names = {
      "a folder",         "Mój disk — ünïcödé.txt",     "x; touch injected", "$(touch injected)",
      "`touch injected`", "../../../../no/such/titles", "titles.txt\n"};
  // Root reads a file whatever its permissions say.
  if (geteuid() != 0) names.push_back("secret.txt");
  const std::set<std::string> before = Entries();
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const RunOutcome run = RunWith(name);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_TRUE(run.console.ends_with(OpenFailure(name))) << run.console;
    EXPECT_EQ(run.console.find(kSending), std::string::npos);
  }
  EXPECT_EQ(Entries(), before);  // nothing ran, nothing was written
}

TEST_F(TitlesOnDiskTest, NameWithSpacesAndUtf8IsOpenedAsGiven) {
  const std::string name = "Mój disk — ünïcödé.txt";
  std::ofstream(name) << "Disc\n";
  const RunOutcome run = RunWith(name);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(TitleLines(run.console), " MD) Disc\n" + kSeparator);
}

/// A child process reads a gigabyte of NULs with no line end (a sparse file, no disk used) and
/// reports its exit code; the parent measures the child's peak memory.
TEST_F(TitlesOnDiskTest, GigabyteLineWithoutLineEndTakesLittleMemory) {
  const int fd = ::open("huge.txt", O_CREAT | O_WRONLY, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ftruncate(fd, 1L << 30), 0);
  ::close(fd);
  std::cout.flush();
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const RunOutcome run = RunWith("huge.txt");
    const bool one_title =
        TitleLines(run.console) == " MD) " + std::string(255, '\0') + "\n" + kSeparator;
    _exit(run.exit_code == 0 && one_title ? 0 : 1);
  }
  int status = 0;
  rusage usage{};
  ASSERT_EQ(wait4(child, &status, 0, &usage), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::cout << "peak memory reading a 1 GiB line: " << usage.ru_maxrss << " KiB" << std::endl;
  EXPECT_LT(usage.ru_maxrss, 64 * 1024);  // a copy of the line would be 16 times that
}

}  // namespace
}  // namespace corvane
