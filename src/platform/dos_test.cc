// SPDX-License-Identifier: MIT
#include "platform/dos.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/disk/disk_files.h"
#include "platform/program_exit.h"
#include "platform/sim/simulation.h"
#include "testing/temp_folder.h"

namespace corvane {
namespace {

/// Runs a test inside a fresh directory of its own and goes back afterwards, so relative names
/// reach only that test's files.
class InTempDirectory : public ::testing::Test {
 protected:
  void WriteFile(const std::string& name, const std::string& bytes) const {
    folder_.Write(name, bytes);
  }

 private:
  test::TempFolder folder_{test::TempFolder::Use::kAsCurrentDirectory};
};

TEST_F(InTempDirectory, OpenIgnoringCaseFindsTheFileOnDisk) {
  WriteFile("CORVANE.INI", "upper\r\n");
  Simulation sim;
  DiskFiles disk;
  sim.ReadFilesFrom(&disk);
  auto file = sim.dos().OpenTextIgnoringCase("Corvane.ini");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->ReadLine(), "upper");
  EXPECT_EQ(sim.dos().OpenText("Corvane.ini"), nullptr);  // the exact open still tells them apart
  EXPECT_EQ(sim.dos().OpenTextIgnoringCase("Corvane.inf"), nullptr);
}

TEST_F(InTempDirectory, OpenIgnoringCaseSkipsDirectoriesAndPrefersTheExactName) {
  std::filesystem::create_directory("corvane.ini");
  Simulation sim;
  DiskFiles disk;
  sim.ReadFilesFrom(&disk);
  EXPECT_EQ(sim.dos().OpenTextIgnoringCase("Corvane.ini"), nullptr);
  WriteFile("CorVane.Ini", "other\r\n");
  WriteFile("Corvane.ini", "exact\r\n");
  EXPECT_EQ(sim.dos().OpenTextIgnoringCase("Corvane.ini")->ReadLine(), "exact");
  std::filesystem::remove("Corvane.ini");
  EXPECT_EQ(sim.dos().OpenTextIgnoringCase("Corvane.ini")->ReadLine(), "other");
}

/// A file whose every other read a signal interrupts, as happens to a read that waits on a pipe.
class InterruptedStore final : public FileStore {
 public:
  std::unique_ptr<ByteSource> Open(const std::string&) override {
    class Source final : public ByteSource {
     public:
      long Read(uint8_t* buffer, size_t size) override {
        if ((interrupted_ = !interrupted_)) return kInterrupted;
        return memory_->Read(buffer, size);
      }

     private:
      bool interrupted_ = false;
      std::unique_ptr<ByteSource> memory_ = MemorySource("Disc\r\n");
    };
    return std::make_unique<Source>();
  }
  std::vector<std::string> ListDirectory() override { return {}; }
};

TEST(DosTest, InterruptedReadIsMadeAgainUnlessACtrlBreakWasNoted) {
  InterruptedStore store;
  Simulation sim;
  sim.ReadFilesFrom(&store);
  EXPECT_EQ(sim.dos().OpenText("titles.txt")->ReadLine(), "Disc");

  const std::unique_ptr<TextFile> file = sim.dos().OpenText("titles.txt");
  sim.ScriptBreak(0);
  try {
    file->ReadLine();
    FAIL() << "the read went on";
  } catch (const ProgramStop& stop) {
    EXPECT_EQ(stop.exit_code, Dos::kBreakExitCode);
  }
  EXPECT_EQ(sim.console(), "^C\n");
}

}  // namespace
}  // namespace corvane
