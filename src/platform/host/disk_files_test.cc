// SPDX-License-Identifier: MIT
#include "platform/host/disk_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace corvane {
namespace {

TEST(OpenFileSourceTest, OpensRegularFilesOnly) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("corvane-textfile-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto file = dir / "titles.txt";
  std::ofstream(file) << "Disc\r\n";
  EXPECT_NE(OpenFileSource(file.string()), nullptr);
  EXPECT_EQ(OpenFileSource(dir.string()), nullptr);
  EXPECT_EQ(OpenFileSource((dir / "missing.txt").string()), nullptr);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace corvane
