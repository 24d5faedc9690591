// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace corvane {

/// The temporary files of this process that a terminating signal must not leave behind. The list
/// is the process's own, since a signal handler can reach nothing else, and it holds a handful of
/// paths: enough for every output file corvane-sim writes.

/// Notes `path` to be removed when a terminating signal ends the process. Returns its slot, or -1
/// when the list is full or the path too long, in which case a signal may leave the file.
int NoteTempFile(const std::string& path);

/// The file of `slot` (-1 is ignored) has been renamed into place or removed: no signal touches it
/// any more.
void ForgetTempFile(int slot);

/// Installs a handler for every signal whose default action ends the process, apart from those a
/// fault of memory raises (SIGSEGV, SIGBUS, SIGFPE, SIGILL) and those that cannot be caught
/// (SIGKILL); SIGABRT, SIGTRAP and SIGSYS are taken. A signal that is
/// ignored at start (nohup) stays ignored. The handler removes the noted files and then ends the
/// process by the same signal with its default action, so the exit status tells which it was.
void RemoveTempFilesOnSignals();

}  // namespace corvane
