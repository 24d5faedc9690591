// SPDX-License-Identifier: MIT
#include "cli/temp_file_cleanup.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <sstream>
#include <string>

#include "cli/output_file.h"
#include "testing/temp_folder.h"

namespace corvane {
namespace {

/// A child process with the handlers installed and an output file half written in `folder`,
/// ended by `signal_number`; returns its wait status.
int StatusOfChildEndedBy(int signal_number, const test::TempFolder& folder) {
  int ready[2];
  if (pipe(ready) != 0) return -1;
  const pid_t child = fork();
  if (child == 0) {
    const rlimit no_core{0, 0};  // SIGQUIT, SIGABRT, SIGTRAP and SIGSYS would dump one
    setrlimit(RLIMIT_CORE, &no_core);
    RemoveTempFilesOnSignals();
    std::ostringstream standard_output;
    OutputFile file(standard_output);
    if (!file.Open(folder.Path("wave.vcd"))) _exit(100);
    file.stream() << "half" << std::flush;
    if (write(ready[1], "x", 1) != 1) _exit(101);
    for (;;) pause();
  }
  close(ready[1]);
  char byte;
  const bool started = read(ready[0], &byte, 1) == 1;
  close(ready[0]);
  EXPECT_TRUE(started);
  EXPECT_EQ(folder.Entries(), 1);  // the temporary file, before the signal
  kill(child, signal_number);
  int status = 0;
  waitpid(child, &status, 0);
  return status;
}

TEST(TempFileCleanupTest, EveryTerminatingSignalRemovesTheTemporaryFileAndStillEndsTheProcess) {
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGUSR1, SIGALRM, SIGXFSZ,
                            SIGRTMIN, SIGABRT, SIGTRAP, SIGSYS}) {
    SCOPED_TRACE(strsignal(signal_number));
    test::TempFolder folder;
    const int status = StatusOfChildEndedBy(signal_number, folder);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), signal_number);
    EXPECT_EQ(folder.Entries(), 0);
  }
}

}  // namespace
}  // namespace corvane
