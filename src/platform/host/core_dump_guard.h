// SPDX-License-Identifier: MIT
#pragma once

namespace corvane {

/// While one is alive, the process is not dumpable: no core dump is written of it, and no other
/// process of the user's may read its memory, so that a secret it holds (a device's password or
/// key) does not end up on the disk in clear after a crash. Any number may be alive at once, on
/// any threads; when the last goes, the process is made dumpable again if it was when the first
/// came.
class KeptOutOfCoreDumps {
 public:
  KeptOutOfCoreDumps();
  ~KeptOutOfCoreDumps();
  KeptOutOfCoreDumps(const KeptOutOfCoreDumps&) = delete;
  KeptOutOfCoreDumps& operator=(const KeptOutOfCoreDumps&) = delete;
};

}  // namespace corvane
