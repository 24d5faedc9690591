// SPDX-License-Identifier: MIT
// corvane as a user runs it, in real time, with the parallel port behind a stand-in library.

#include "app/corvane_command.h"

#include <fcntl.h>
#include <ieee1284.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__x86_64__) || defined(__i386__)
#include <sys/io.h>
#endif

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/preview.h"
#include "app/sim_command.h"
#include "cli/standard_streams.h"
#include "platform/disk/disk_files.h"
#include "platform/program_exit.h"
#include "testing/host_options.h"
#include "testing/sim_disc.h"
#include "testing/tasmota_stand_in.h"
#include "testing/temp_folder.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using Port = PortLibrary::Port;
using Result = PortLibrary::Result;

const std::string kQuickIni = "CommandDelay=0\r\nSetNameModeDelay=0\r\n";

/// The titles and settings files in a folder of their own, made the current directory.
class RunFolder {
 public:
  RunFolder(const std::string& titles, const std::string& ini) {
    folder_.Write("titles.txt", titles);
    folder_.Write("Corvane.ini", ini);
  }

 private:
  test::TempFolder folder_{test::TempFolder::Use::kAsCurrentDirectory};
};

pid_t ThreadId() {
  return static_cast<pid_t>(syscall(SYS_gettid));
}

std::set<pid_t> ThreadsNow() {
  std::set<pid_t> threads;
  for (const auto& entry : fs::directory_iterator("/proc/self/task")) {
    threads.insert(std::stoi(entry.path().filename().string()));
  }
  return threads;
}

/// What the stand-in saw; shared, since the port owns the library.
struct PortLog {
  std::mutex mutex;
  int writes = 0;
  int writes_by_other_threads = 0;
  /// Writes from a thread that existed before the port was opened: each would be a general
  /// protection fault on a port reached by raw I/O.
  int faulting_writes = 0;
  bool opened = false;
};

/// One port as libieee1284 shows it, reached by raw I/O as x86 allows it: the permission belongs
/// to the thread that opened the port and to the threads created after that. With `real_io` the
/// permission is really taken (ioperm) and every write really goes out, to the POST diagnostic
/// port 0x80, which nothing but a diagnostic card listens to.
class RawIoPorts final : public PortLibrary {
 public:
  RawIoPorts(Port port, Result open, PortLog& log, bool real_io = false)
      : port_(std::move(port)), open_(open), log_(log), real_io_(real_io) {}

  Result FindPorts(std::vector<Port>& ports) override {
    ports = {port_};
    return {E1284_OK, 0};
  }
  Result Open(size_t, bool& raw) override {
    raw = true;
    if (open_.error != E1284_OK) return open_;
    opener_ = ThreadId();
    before_ = ThreadsNow();
    before_.erase(opener_);
#if defined(__x86_64__) || defined(__i386__)
    if (real_io_ && ioperm(kPostPort, 1, 1) != 0) return {E1284_INIT, errno};
#endif
    std::lock_guard lock(log_.mutex);
    log_.opened = true;
    return open_;
  }
  Result Claim(size_t) override {
    return {E1284_OK, 0};
  }
  void WriteData(size_t, uint8_t value) override {
    const pid_t writer = ThreadId();
#if defined(__x86_64__) || defined(__i386__)
    if (real_io_) outb(value, kPostPort);
#endif
    latch_ = value;
    std::lock_guard lock(log_.mutex);
    ++log_.writes;
    if (writer != opener_) ++log_.writes_by_other_threads;
    if (before_.contains(writer)) ++log_.faulting_writes;
  }
  uint8_t ReadData(size_t) override {
    return latch_;
  }
  void Close(size_t, bool) override {}
  std::optional<std::string> FileGroup(const std::string&) override {
    return "lp";
  }
  std::optional<std::string> Holder(const std::string&) override {
    return std::nullopt;
  }

 private:
  static constexpr uint16_t kPostPort = 0x80;
  Port port_;
  Result open_;
  PortLog& log_;
  bool real_io_;
  pid_t opener_ = 0;
  std::set<pid_t> before_;
  std::atomic<uint8_t> latch_ = 0;
};

const Port kGuessed = {"0x378", 0x378, "/dev/port"};

/// The preview of `args` with the files of the current directory.
Preview OnDisk(const std::vector<std::string>& args) {
  DiskFiles disk;
  return MakePreview(args, {}, [&](Simulation& sim) { sim.ReadFilesFrom(&disk); });
}

struct CommandRun {
  int exit_code;
  std::string console;
  std::string out;
  std::string err;
};

/// The port library of a machine with the guessed port, which opens as `open` says.
std::function<std::unique_ptr<PortLibrary>()> GuessedPort(PortLog& log,
                                                          Result open = {E1284_OK, 0}) {
  return [&log, open] { return std::make_unique<RawIoPorts>(kGuessed, open, log); };
}

CommandRun Corvane(const std::vector<std::string>& args,
                   std::function<std::unique_ptr<PortLibrary>()> library, int question_tty = -1) {
  int console[2];
  EXPECT_EQ(pipe2(console, O_CLOEXEC), 0);
  std::ostringstream out, err;
  CorvaneSetup setup;
  setup.out = &out;
  setup.err = &err;
  setup.platform = test::Io(-1, console[1]);
  std::ostringstream notices;  // late codes on a busy machine are no concern here
  setup.platform.notices = &notices;
  setup.port_library = std::move(library);
  setup.question_tty = question_tty;
  const int exit_code = RunCorvaneCommand(args, setup);
  close(console[1]);
  std::string bytes;
  char buffer[4096];
  for (ssize_t n; (n = read(console[0], buffer, sizeof buffer)) > 0;) bytes.append(buffer, n);
  close(console[0]);
  return {exit_code, bytes, out.str(), err.str()};
}

TEST(CorvaneCommandTest,
     ADeviceIsAskedOnlyWhenThereIsSomethingToSendAndARefusalSaysNothingWasSent) {
  test::TasmotaStandIn device;
  struct Case {
    std::string ini_line, titles;
    int exit_code;
    std::string err_end;
  } const cases[] = {
      {"IrCarrier=0", "titles.txt", kNoTransmitterExitCode,
       "corvane: nothing was sent; corvane-sim shows what the titles would do, and "
       "--no-transmitter times a real run without a deck\n"},
      {"IrCarrier=38000", "missing.txt", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ini_line + " " + c.titles);
    RunFolder folder("Disc\r\n", kQuickIni + "Transmitter=tasmota:" + device.address() + "\r\n" +
                                     c.ini_line + "\r\n");
    PortLog log;
    const CommandRun run = Corvane({c.titles}, GuessedPort(log));
    EXPECT_EQ(run.exit_code, c.exit_code) << run.err;
    EXPECT_TRUE(run.err.ends_with(c.err_end)) << run.err;
    EXPECT_EQ(device.queries().size(), 0u);
  }
}

TEST(CorvaneCommandTest, NoPortStopsTheRunBeforeItsFirstCodeWithItsOwnStatus) {
  RunFolder folder("Disc\r\n", kQuickIni);
  PortLog log;
  const CommandRun run = Corvane({"titles.txt"}, [&] {
    return std::make_unique<RawIoPorts>(kGuessed, Result{E1284_INIT, 0}, log);
  });
  EXPECT_EQ(run.exit_code, kNoTransmitterExitCode);
  EXPECT_EQ(run.console, "");
  EXPECT_EQ(run.err,
            "corvane: no parallel port at 0x378: the kernel knows of none (if the machine has one, "
            "load its driver: sudo modprobe parport_pc ppdev)\n"
            "corvane: nothing was sent; corvane-sim shows what the titles would do, and "
            "--no-transmitter times a real run without a deck\n");
  EXPECT_EQ(log.writes, 0);
}

TEST(CorvaneCommandTest, RawIoPortOpenedOnTheProgramsThreadIsWrittenByTheTickThreadWithoutAFault) {
  RunFolder folder("D\r\n", kQuickIni);
  PortLog log;
  const CommandRun run = Corvane({"titles.txt"}, [&] {
    return std::make_unique<RawIoPorts>(kGuessed, Result{E1284_OK, 0}, log);
  });
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_TRUE(log.opened);
  EXPECT_GT(log.writes_by_other_threads, 100);  // every sample of every code, on the tick thread
  EXPECT_EQ(log.faulting_writes, 0);
  // The console is the program's own, byte for byte; what corvane adds is on stderr.
  EXPECT_EQ(run.console, OnDisk({"titles.txt"}).run.console);
  EXPECT_EQ(run.err.rfind("corvane: sending 1 title in 5 key presses takes ", 0), 0u) << run.err;
  // On a busy machine the line may damage a code in real time: its title is then named too.
  EXPECT_NE(run.err.find("corvane: done: 1 title sent\n"), std::string::npos) << run.err;
}

TEST(CorvaneCommandTest, RealRawIoFromTheTickThreadWhereThisMachineAllowsIt) {
#if defined(__x86_64__) || defined(__i386__)
  RunFolder folder("D\r\n", kQuickIni);
  PortLog log;
  const CommandRun run = Corvane({"--quiet", "titles.txt"}, [&] {
    return std::make_unique<RawIoPorts>(kGuessed, Result{E1284_OK, 0}, log, true);
  });
  if (run.exit_code == kNoTransmitterExitCode) {
    GTEST_SKIP() << "no raw I/O here (ioperm needs root and a kernel that has it): " << run.err;
  }
  EXPECT_EQ(run.exit_code, 0) << run.err;  // a fault would have ended the test process
  EXPECT_GT(log.writes_by_other_threads, 100);
#else
  GTEST_SKIP() << "raw port I/O is x86's";
#endif
}

TEST(CorvaneCommandTest, TitlesFromAPipeReachThePreviewAndTheRunAlike) {
  RunFolder folder("", kQuickIni);
  int titles[2];
  ASSERT_EQ(pipe2(titles, O_CLOEXEC), 0);
  const std::string bytes = "D\r\nA\r\n";
  ASSERT_EQ(write(titles[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  close(titles[1]);
  PortLog log;
  const CommandRun run = Corvane({"/dev/fd/" + std::to_string(titles[0])}, [&] {
    return std::make_unique<RawIoPorts>(kGuessed, Result{E1284_OK, 0}, log);
  });
  close(titles[0]);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.console.find(" MD) D\n  1) A\n"), std::string::npos) << run.console;
  EXPECT_EQ(run.err.rfind("corvane: sending 2 titles in ", 0), 0u) << run.err;
}

// A regression: the user edited the titles file while "send anyway?" waited, as the warning
// invites, and the run sent the new titles unpreviewed and unwarned ("title 3 of 2").
TEST(CorvaneCommandTest, FileChangedWhileTheQuestionWaitsIsPreviewedAgainBeforeItIsSent) {
  RunFolder folder("Disc\r\n", "UseKeybRemoteCodes=0\r\n" + kQuickIni);
  std::ofstream("titles.txt") << "Disc_\r\n";  // '_' warns: the deck lacks it
  const int user = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(user, 0);
  ASSERT_EQ(grantpt(user), 0);
  ASSERT_EQ(unlockpt(user), 0);
  const int tty = open(ptsname(user), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(tty, 0);
  std::thread person([user] {
    std::string seen;
    char buffer[256];
    while (seen.find("send anyway?") == std::string::npos) {
      const ssize_t n = read(user, buffer, sizeof buffer);
      if (n <= 0) return;
      seen.append(buffer, static_cast<size_t>(n));
    }
    std::ofstream("titles.txt", std::ios::trunc) << "Disc\r\n1) New\r\n2) Two\r\n";
    (void)!write(user, "\r", 1);
  });
  PortLog log;
  const CommandRun run = Corvane({"titles.txt"}, GuessedPort(log), tty);
  person.join();
  close(tty);
  close(user);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  const size_t again = run.err.find(
      "corvane: titles.txt changed since its preview; it is previewed "
      "again\ncorvane: sending 3 titles in ");
  EXPECT_NE(again, std::string::npos) << run.err;
  EXPECT_NE(run.err.find("corvane: done: 3 titles sent\n", again), std::string::npos) << run.err;
  EXPECT_NE(run.console.find(" MD) Disc\n  1) New\n  2) Two\n"), std::string::npos) << run.console;
}

// `corvane --no-transmitter --yes /dev/zero` grew without bound and never began.
TEST(CorvaneCommandTest, TitlesWithoutEndAreRefusedBeforeThePreviewWithNothingSent) {
  RunFolder folder("", kQuickIni);
  PortLog log;
  const CommandRun run = Corvane({"--yes", "/dev/zero"}, GuessedPort(log));
  EXPECT_EQ(run.exit_code, kTitlesTooLongExitCode);
  EXPECT_EQ(run.console, "");
  EXPECT_EQ(run.err,
            "corvane: /dev/zero: more than the 1 MiB of titles that corvane keeps of a pipe or a "
            "device (a disc's titles take at most 64 KiB; a regular file is read however long)\n"
            "corvane: nothing was sent\n");
  EXPECT_FALSE(log.opened);
}

// `corvane - <&-` said "done: 0 titles sent" and sent a stop code, where corvane-sim said the
// file was not found: a closed standard input is no titles file, for both.
TEST(CorvaneCommandTest, ClosedStandardInputIsNoTitlesFileAsForCorvaneSim) {
  RunFolder folder("", kQuickIni);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(STDIN_FILENO);
    OpenMissingStandardStreams();
    PortLog log;
    const CommandRun run = Corvane({"-"}, GuessedPort(log));
    std::ostringstream sim_out, sim_err;
    const int sim_exit = RunSimCommand({"-"}, sim_out, sim_err);
    const std::string not_found = "Error - File \"-\" not found.\n";
    int failed = 0;
    if (run.exit_code != 0 || run.console.find(not_found) == std::string::npos) failed |= 1;
    if (log.writes != 0 || run.err.find("done") != std::string::npos) failed |= 2;
    if (sim_exit != kSimFileError || sim_out.str().find(not_found) == std::string::npos) {
      failed |= 4;
    }
    _exit(failed);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(CorvaneCommandTest, TracksTheFileLacksAreAUsageErrorBeforeTheBanner) {
  RunFolder folder("Disc\r\nOne\r\n", kQuickIni);
  PortLog log;
  const CommandRun run = Corvane({"--tracks", "1,5", "titles.txt"}, [&] {
    return std::make_unique<RawIoPorts>(kGuessed, Result{E1284_OK, 0}, log);
  });
  EXPECT_EQ(run.exit_code, kUsageExitCode);
  EXPECT_EQ(run.console, "");
  EXPECT_EQ(run.err, "corvane: --tracks: titles.txt has no title for 5\n");
  EXPECT_FALSE(log.opened);
}

TEST(CorvaneCommandTest, HelpIsTheUsageTextThenTheOptions) {
  RunFolder folder("Disc\r\n", kQuickIni);
  PortLog log;
  const CommandRun run = Corvane({"--help"}, [&] {
    return std::make_unique<RawIoPorts>(kGuessed, Result{E1284_OK, 0}, log);
  });
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.console, OnDisk({}).run.console);
  EXPECT_EQ(run.out.rfind("Usage: corvane [OPTION]... <SongTitlesFile>\n", 0), 0u) << run.out;
  EXPECT_NE(run.out.find("\nOptions:\n"), std::string::npos) << run.out;
  EXPECT_EQ(run.err, "");
  EXPECT_FALSE(log.opened);
}

// The options are read once: after "--" a file named like an option is a titles file, which the
// program must not take for an option again.
TEST(CorvaneCommandTest, FileNamedLikeAnOptionAfterDashDashIsSent) {
  RunFolder folder("", kQuickIni);
  for (const std::string name : {"--help", "--version", "--print-settings", "-h"}) {
    SCOPED_TRACE(name);
    std::ofstream(name) << "D\r\n";
    const CommandRun run = Corvane({"--no-transmitter", "--", name}, [] {
      ADD_FAILURE() << "--no-transmitter looks for no port";
      return std::unique_ptr<PortLibrary>();
    });
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_NE(run.console.find("\n MD) D\n"), std::string::npos) << run.console;
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("corvane: done: 1 title sent\n"), std::string::npos) << run.err;
  }
}

}  // namespace
}  // namespace corvane
