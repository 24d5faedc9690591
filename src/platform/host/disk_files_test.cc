// SPDX-License-Identifier: MIT
#include "platform/host/disk_files.h"

#include <gtest/gtest.h>

#include "testing/temp_folder.h"

namespace corvane {
namespace {

TEST(OpenFileSourceTest, OpensRegularFilesOnly) {
  const test::TempFolder folder;
  const auto& dir = folder.path();
  const auto file = dir / "titles.txt";
  folder.Write("titles.txt", "Disc\r\n");
  EXPECT_NE(OpenFileSource(file.string()), nullptr);
  EXPECT_EQ(OpenFileSource(dir.string()), nullptr);
  EXPECT_EQ(OpenFileSource((dir / "missing.txt").string()), nullptr);
}

}  // namespace
}  // namespace corvane
