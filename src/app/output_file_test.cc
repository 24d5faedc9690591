/*
 * Runs OutputFile on a real temporary folder and counts the folder's entries after success,
 * abandonment and failure, since a leftover temporary file would show up there as an extra entry.
 * Text goes through Open, stream and Commit, in that order, and the final name is read back from
 * disk. Each test has a folder of its own through the fixture.
 */
#include "app/output_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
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

  test::TempFolder folder_;
};

TEST_F(OutputFileTest, AppearsOnlyWhenCommittedAndReplacesTheOldFileWhole) {
  const std::string path = Path("report.json");
  std::ofstream(path) << "old";
  {
    OutputFile file;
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
    OutputFile file;
    ASSERT_TRUE(file.Open(Path("wave.vcd")));
    file.stream() << "half";
  }
  EXPECT_EQ(Entries(), 0);
}

TEST_F(OutputFileTest, FolderThatCannotTakeTheFileIsAnError) {
  for (const std::string& path : {Path("missing/x.json"), Path(""), std::string()}) {
    SCOPED_TRACE(path);
    OutputFile file;
    EXPECT_FALSE(file.Open(path));
    EXPECT_EQ(file.error().rfind("cannot write " + path + ": ", 0), 0u) << file.error();
    // The failed Open left no temporary file, so Commit refuses as well. It also replaces the
    // error text, which is why that is checked first.
    EXPECT_FALSE(file.Commit());
  }
  EXPECT_EQ(Entries(), 0);
}

TEST_F(OutputFileTest, RenameOntoAFolderFailsAndRemovesTheTemporaryFile) {
  fs::create_directory(Path("taken"));
  fs::create_directory(Path("taken/inside"));
  OutputFile file;
  ASSERT_TRUE(file.Open(Path("taken")));
  file.stream() << "text";
  EXPECT_FALSE(file.Commit());
  EXPECT_EQ(file.error().rfind("cannot write " + Path("taken") + ": ", 0), 0u);
  // The one entry is the folder "taken" itself. The OutputFile is still in scope, so the failed
  // Commit removed the temporary file, not the destructor.
  EXPECT_EQ(Entries(), 1);
}

}  // namespace
}  // namespace corvane
