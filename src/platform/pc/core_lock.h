// SPDX-License-Identifier: MIT
#pragma once

namespace corvane {

/// The lock that guards a PcCore's state when more than the program's thread calls into it (the
/// host's tick thread). The platform supplies it: the PC model itself knows no thread mechanism.
/// Meets the standard Lockable requirements.
class CoreLock {
 public:
  virtual ~CoreLock() = default;
  virtual void lock() = 0;
  virtual bool try_lock() = 0;
  virtual void unlock() = 0;
};

}  // namespace corvane
