// SPDX-License-Identifier: MIT
#include "cli/output_file.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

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
  fs::create_symlink("/proc/sys/kernel/hostname", Path("kernel"));  // no new file can go there
  const std::pair<std::string, std::string> cases[] = {
      {Path("missing/x.json"), "No such file or directory"},
      {Path("taken"), "Is a directory"},
      {Path("loop"), "Too many levels of symbolic links"},
      {Path("x/"), "not a file name"},
      {"", "not a file name"},
      {Path("kernel"),
       "cannot make its temporary file in /proc/sys/kernel/: No such file or directory"},
      {"/dev/fd/987", "Bad file descriptor"},
  };
  for (const auto& [path, reason] : cases) {
    SCOPED_TRACE(path);
    OutputFile file(standard_output_);
    EXPECT_FALSE(file.Open(path));
    EXPECT_EQ(file.error(), "cannot write " + path + ": " + reason);
    EXPECT_FALSE(file.Commit());
  }
  EXPECT_EQ(Entries(), 3);
}

// `corvane-titles ok.csv -o /dev/stdout >> log.txt` replaced the log by a renamed temporary file,
// and `-o /dev/stdout | cat` failed on the pipe: a name of an open descriptor is that descriptor.
TEST_F(OutputFileTest, PathNamingAnOpenDescriptorIsWrittenThroughIt) {
  const std::string log = Path("log.txt");
  std::ofstream(log) << "KEEP\n";
  const int appending = open(log.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  int pipe_ends[2];
  ASSERT_EQ(pipe2(pipe_ends, O_CLOEXEC), 0);
  fs::create_symlink("/dev/fd/" + std::to_string(appending), Path("link-to-fd"));
  const std::string fd = std::to_string(appending);
  const std::string own = "/proc/" + std::to_string(getpid()) + "/fd/" + fd;
  for (const std::string& path :
       {"/dev/fd/" + fd, "/proc/self/fd/" + fd, own, Path("link-to-fd")}) {
    SCOPED_TRACE(path);
    ASSERT_TRUE(Write(path, "appended\n"));
  }
  close(appending);
  EXPECT_EQ(Contents(log), "KEEP\nappended\nappended\nappended\nappended\n");
  EXPECT_EQ(Entries(), 2);  // the log and the link: no temporary file was made

  ASSERT_TRUE(Write("/dev/fd/" + std::to_string(pipe_ends[1]), "down the pipe"));
  close(pipe_ends[1]);
  char buffer[64] = {};
  EXPECT_EQ(read(pipe_ends[0], buffer, sizeof buffer), 13);
  close(pipe_ends[0]);

  for (const std::string path : {"/dev/stdout", "/proc/self/fd/1", "/dev/fd/1"}) {
    SCOPED_TRACE(path);
    OutputFile file(standard_output_);
    ASSERT_TRUE(file.Open(path));
    EXPECT_TRUE(file.is_standard_output());
    file.stream() << path << ";";
    EXPECT_TRUE(file.Commit());
  }
  EXPECT_EQ(standard_output_.str(), "/dev/stdout;/proc/self/fd/1;/dev/fd/1;");
}

/// A process that holds `fd` open, as its own, until it is gone.
class Holder {
 public:
  Holder() : pid_(fork()) {
    if (pid_ == 0) {
      for (;;) pause();
    }
  }
  ~Holder() {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  Holder(const Holder&) = delete;
  Holder& operator=(const Holder&) = delete;
  std::string Fd(int fd) const {
    return "/proc/" + std::to_string(pid_) + "/fd/" + std::to_string(fd);
  }

 private:
  pid_t pid_;
};

// Regressions: -o /proc/PID/fd/1 of a process whose stdout is ">> log.txt" followed the link's
// text and replaced log.txt (its lines lost, the process's later writes in a deleted file); the
// descriptor of a deleted file made a file named "gone.txt (deleted)".
TEST_F(OutputFileTest, AnotherProcesssDescriptorIsOpenedAsItsPathNeverByItsLinksText) {
  const std::string log = Path("log.txt"), gone = Path("gone.txt");
  std::ofstream(log) << "earlier\n";
  const int appending = open(log.c_str(), O_WRONLY | O_APPEND);
  const int deleted = open(gone.c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(appending, 0);
  ASSERT_GE(deleted, 0);
  struct stat before {};
  ASSERT_EQ(stat(log.c_str(), &before), 0);
  const Holder holder;
  close(appending);
  ASSERT_EQ(unlink(gone.c_str()), 0);
  fs::create_symlink(holder.Fd(appending), Path("link-to-it"));

  ASSERT_TRUE(Write(holder.Fd(appending), "ours\n")) << holder.Fd(appending);
  ASSERT_TRUE(Write(Path("link-to-it"), "again\n"));
  ASSERT_TRUE(Write(holder.Fd(deleted), "to the deleted file"));
  struct stat after {};
  ASSERT_EQ(stat(log.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(Contents(log), "earlier\nours\nagain\n");
  char buffer[64] = {};
  EXPECT_EQ(pread(deleted, buffer, sizeof buffer, 0), 19);
  EXPECT_EQ(std::string(buffer), "to the deleted file");
  close(deleted);
  EXPECT_EQ(Entries(), 2);  // the log and the link: nothing named "gone.txt (deleted)"
}

// A full tmpfs gave "corvane-titles: " and nothing more, corvane-sim only "write failed".
TEST_F(OutputFileTest, FailedWriteNamesItsCauseAndLeavesTheOldFile) {
  OutputFile full(standard_output_);
  ASSERT_TRUE(full.Open("/dev/full"));
  full.stream() << "titles";
  EXPECT_FALSE(full.Commit());
  EXPECT_EQ(full.error(), "cannot write /dev/full: No space left on device");
  // "-" is named as the man pages name it, not "cannot write -".
  FdStream full_output(open("/dev/full", O_WRONLY | O_CLOEXEC), true);
  OutputFile dash(full_output);
  ASSERT_TRUE(dash.Open("-"));
  dash.stream() << "titles";
  EXPECT_FALSE(dash.Commit());
  EXPECT_EQ(dash.error(), "cannot write standard output: No space left on device");

  // A file size limit makes the temporary file's writes fail as a full disk would.
  const std::string path = Path("titles.txt");
  std::ofstream(path) << "old";
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{1000, 1000};
    setrlimit(RLIMIT_FSIZE, &limit);
    std::ostringstream standard_output;
    OutputFile file(standard_output);
    if (!file.Open(path)) _exit(1);
    file.stream() << std::string(20000, 'x');
    if (file.Commit()) _exit(2);
    _exit(file.error() == "cannot write " + path + ": File too large" ? 0 : 3);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(Contents(path), "old");
  EXPECT_EQ(Entries(), 1);
}

}  // namespace
}  // namespace corvane
