// SPDX-License-Identifier: MIT
#include "platform/disk/disk_files.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "testing/temp_folder.h"

namespace corvane {
namespace {

TEST(OpenFileSourceTest, OpensFilesPipesAndDevicesButNoDirectory) {
  const test::TempFolder folder;
  const auto& dir = folder.path();
  const auto file = dir / "titles.txt";
  folder.Write("titles.txt", "Disc\r\n");
  EXPECT_NE(OpenFileSource(file.string()), nullptr);
  EXPECT_NE(OpenFileSource("/dev/null"), nullptr);
  EXPECT_EQ(OpenFileSource(dir.string()), nullptr);
  EXPECT_EQ(OpenFileSource((dir / "missing.txt").string()), nullptr);
}

// Opening a FIFO blocks until a writer comes, and Ctrl-C cannot cut that wait short.
TEST(OpenFileSourceTest, FifoWithoutAWriterOpensAtOnceAndReadsAsEmpty) {
  const test::TempFolder folder;
  const auto fifo = folder.path() / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::unique_ptr<ByteSource> source = OpenFileSource(fifo.string());
  ASSERT_NE(source, nullptr);
  uint8_t byte;
  EXPECT_EQ(source->Read(&byte, 1), 0);
}

}  // namespace
}  // namespace corvane
