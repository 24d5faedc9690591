// SPDX-License-Identifier: MIT
#include "cli/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "testing/temp_folder.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;

class OutputFileTest : public testing::Test {
 protected:
  std::string Path(const std::string& name) const { return folder_.Path(name); }
  int Entries() const { return folder_.Entries(); }
  static std::string Contents(const std::string& path) { return test::TempFolder::Contents(path); }
  /// Opens `path`, writes `text` and commits; false on any failure.
  bool Write(const std::string& path, const std::string& text) {
    OutputFile file(standard_output_);
    if (!file.Open(path)) return false;
    file.stream() << text;
    return file.Commit();
  }
  static mode_t Mode(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
  }

  std::ostringstream standard_output_;
  test::TempFolder folder_;
};

TEST_F(OutputFileTest, AppearsOnlyWhenCommittedAndReplacesTheOldFileWhole) {
  const std::string path = Path("report.json");
  std::ofstream(path) << "old";
  {
    OutputFile file(standard_output_);
    ASSERT_TRUE(file.Open(path));
    file.stream() << "new text";
    EXPECT_EQ(Contents(path), "old");
    EXPECT_EQ(Entries(), 2);  // the old file and the temporary one beside it
    ASSERT_TRUE(file.Commit());
  }
  EXPECT_EQ(Contents(path), "new text");
  EXPECT_EQ(Entries(), 1);
}

TEST_F(OutputFileTest, LeavesNothingWhenNotCommitted) {
  {
    OutputFile file(standard_output_);
    ASSERT_TRUE(file.Open(Path("wave.vcd")));
    file.stream() << "half";
  }
  EXPECT_EQ(Entries(), 0);
}

TEST_F(OutputFileTest, DashIsStandardOutputAndMakesNoFile) {
  const fs::path before = fs::current_path();
  fs::current_path(Path(""));
  const bool written = Write("-", "to stdout");
  fs::current_path(before);
  EXPECT_TRUE(written);
  EXPECT_EQ(standard_output_.str(), "to stdout");
  EXPECT_EQ(Entries(), 0);
}

TEST_F(OutputFileTest, ReplacedFileKeepsItsModeAndANewFileTakesTheUmasks) {
  const std::string kept = Path("private.json");
  std::ofstream(kept) << "old";
  ASSERT_EQ(chmod(kept.c_str(), 0600), 0);
  ASSERT_TRUE(Write(kept, "new"));
  EXPECT_EQ(Mode(kept), 0600u);

  const mode_t mask = umask(022);
  const bool written = Write(Path("new.json"), "new");
  umask(mask);
  ASSERT_TRUE(written);
  EXPECT_EQ(Mode(Path("new.json")), 0644u);
}

TEST_F(OutputFileTest, SymbolicLinkIsFollowedAndItsTargetReplacedInItsOwnFolder) {
  fs::create_directory(Path("sub"));
  std::ofstream(Path("sub/real.json")) << "old";
  fs::create_symlink("sub/real.json", Path("link.json"));
  fs::create_symlink(Path("sub/later.json"), Path("dangling.json"));  // names no file yet
  ASSERT_TRUE(Write(Path("link.json"), "through the link"));
  ASSERT_TRUE(Write(Path("dangling.json"), "made"));
  EXPECT_TRUE(fs::is_symlink(Path("link.json")));
  EXPECT_TRUE(fs::is_symlink(Path("dangling.json")));
  EXPECT_EQ(Contents(Path("sub/real.json")), "through the link");
  EXPECT_EQ(Contents(Path("sub/later.json")), "made");
  EXPECT_EQ(Entries(), 3);  // sub and the two links: no temporary file left anywhere
  EXPECT_EQ(test::TempFolder::Entries(Path("sub")), 2);
}

TEST_F(OutputFileTest, FifoIsWrittenDirectlyAndStaysAFifo) {
  const std::string fifo = Path("pipe");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);  // so that opening to write
  ASSERT_GE(reader, 0);                                          // does not wait for one
  ASSERT_TRUE(Write(fifo, "down the pipe"));
  char buffer[64] = {};
  EXPECT_EQ(read(reader, buffer, sizeof buffer), 13);
  close(reader);
  EXPECT_EQ(std::string(buffer), "down the pipe");
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_EQ(Entries(), 1);
}

TEST_F(OutputFileTest, PathThatCannotTakeTheFileIsAnErrorOfOpen) {
  fs::create_directory(Path("taken"));
  fs::create_symlink("loop", Path("loop"));
  const std::pair<std::string, std::string> cases[] = {
      {Path("missing/x.json"), "No such file or directory"},
      {Path("taken"), "Is a directory"},
      {Path("loop"), "Too many levels of symbolic links"},
      {Path("x/"), "not a file name"},
      {"", "not a file name"},
  };
  for (const auto& [path, reason] : cases) {
    SCOPED_TRACE(path);
    OutputFile file(standard_output_);
    EXPECT_FALSE(file.Open(path));
    EXPECT_EQ(file.error(), "cannot write " + path + ": " + reason);
    EXPECT_FALSE(file.Commit());
  }
  EXPECT_EQ(Entries(), 2);
}

}  // namespace
}  // namespace corvane
