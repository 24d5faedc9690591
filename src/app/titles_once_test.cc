// SPDX-License-Identifier: MIT
#include "app/titles_once.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <thread>

#include "testing/temp_folder.h"

namespace corvane {
namespace {

std::string ReadAll(ByteSource& source) {
  std::string bytes;
  uint8_t buffer[4096];
  for (long n; (n = source.Read(buffer, sizeof buffer)) > 0;) {
    bytes.append(reinterpret_cast<const char*>(buffer), static_cast<size_t>(n));
  }
  return bytes;
}

// `corvane --no-transmitter --yes /dev/zero` grew to 6 GB, `cat 1GB.txt | corvane -` to 3.2 GB.
TEST(TitlesOnceTest, DeviceWithoutEndIsReadOnlyUpToTheBoundAndTheRunsGetNothing) {
  TitlesOnce files({"/dev/zero"});
  EXPECT_EQ(files.problem(),
            "/dev/zero: more than the 1 MiB of titles that corvane keeps of a pipe or a device (a "
            "disc's titles take at most 64 KiB; a regular file is read however long)");
  EXPECT_EQ(files.Open("/dev/zero"), nullptr);
}

/// A pipe whose writer writes `head` and then goes on without end; the count of bytes it got
/// into the pipe before the reader went away.
class EndlessPipe {
 public:
  explicit EndlessPipe(const std::string& head) {
    EXPECT_EQ(pipe2(ends_, O_CLOEXEC), 0);
    previous_ = signal(SIGPIPE, SIG_IGN);
    writer_ = std::thread([this, head] {
      std::string chunk = head;
      for (;;) {
        const ssize_t n = write(ends_[1], chunk.data(), chunk.size());
        if (n < 0) break;
        written_ += n;
        chunk.assign(4096, 'x');
      }
      close(ends_[1]);
    });
  }
  ~EndlessPipe() { signal(SIGPIPE, previous_); }
  std::string name() const { return "/dev/fd/" + std::to_string(ends_[0]); }
  /// Closes the reading end and waits for the writer to notice.
  long long Finish() {
    close(ends_[0]);
    writer_.join();
    return written_;
  }

 private:
  int ends_[2] = {-1, -1};
  sighandler_t previous_;
  std::thread writer_;
  long long written_ = 0;
};

// A regression: the message named "-", not standard input.
TEST(TitlesOnceTest, StandardInputBeyondTheBoundIsNamedSo) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const int fd = open("/dev/zero", O_RDONLY);
    if (fd < 0 || dup2(fd, STDIN_FILENO) != STDIN_FILENO) _exit(1);
    const TitlesOnce files({"-"});
    _exit(files.problem().rfind("standard input: more than the 1 MiB of titles", 0) == 0 ? 0 : 2);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(TitlesOnceTest, PipeEndedByTheDosEndOfFileIsReadNoFurtherThanTheRunsLook) {
  EndlessPipe titles("Disc\r\n1) One\r\n\x1a");
  TitlesOnce files({titles.name()});
  EXPECT_EQ(files.problem(), "");
  const std::string first = ReadAll(*files.Open(titles.name()));
  const std::string second = ReadAll(*files.Open(titles.name()));
  EXPECT_EQ(first, second);
  EXPECT_EQ(first.rfind("Disc\r\n1) One\r\n\x1a", 0), 0u);
  // The start that decides the encoding is kept, not the endless rest.
  EXPECT_GE(first.size(), 3 + TextFile::kMaxHead);
  EXPECT_LT(first.size(), TitlesOnce::kMostKept);
  EXPECT_LT(titles.Finish(), static_cast<long long>(TitlesOnce::kMostKept));
}

TEST(TitlesOnceTest, PipeBeyondTheBoundIsRefused) {
  EndlessPipe titles("Disc\r\n");
  const TitlesOnce files({titles.name()});
  EXPECT_NE(files.problem(), "");
  EXPECT_LT(titles.Finish(), 2 * static_cast<long long>(TitlesOnce::kMostKept));
}

// A regression: a file edited between the preview and the run gave the run titles its preview
// never showed. Every run reads the bytes read first, and Changed tells of the edit, whether it
// writes the file in place or puts a new one in its place.
TEST(TitlesOnceTest, RegularFileIsReadOnceAndItsChangeIsTold) {
  test::TempFolder folder;
  const std::string path = folder.Path("titles.txt");
  for (const bool renamed : {false, true}) {
    SCOPED_TRACE(renamed ? "a new file renamed into place" : "written in place");
    folder.Write("titles.txt", "Disc\r\n1) One\r\n");
    TitlesOnce files({path});
    EXPECT_FALSE(files.Changed());
    if (renamed) {
      folder.Write("new.txt", "Disc\r\n1) One\r\n");
      std::filesystem::rename(folder.Path("new.txt"), path);
    } else {
      folder.Write("titles.txt", "Other\r\n1) Two\r\n2) Three\r\n");
    }
    EXPECT_TRUE(files.Changed());
    EXPECT_EQ(ReadAll(*files.Open(path)), "Disc\r\n1) One\r\n");
  }
}

// Standard input that is a regular file can be read twice from where it stood: it is read
// however long it is, as a named file is.
TEST(TitlesOnceTest, RegularStandardInputIsReadByEveryRunFromWhereItStood) {
  test::TempFolder folder;
  folder.Write("titles.txt", "skip\nDisc\r\n1) One\r\n");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const int fd = open(folder.Path("titles.txt").c_str(), O_RDONLY);
    if (fd < 0 || dup2(fd, STDIN_FILENO) != STDIN_FILENO || lseek(0, 5, SEEK_SET) != 5) _exit(1);
    TitlesOnce files({"-"});
    const std::string first = ReadAll(*files.Open("-"));
    const std::string second = ReadAll(*files.Open("-"));
    _exit(files.problem().empty() && first == "Disc\r\n1) One\r\n" && second == first ? 0 : 2);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
}  // namespace corvane
