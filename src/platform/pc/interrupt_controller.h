// SPDX-License-Identifier: MIT
#pragma once

namespace corvane {

/// The 8259A interrupt controller as far as IRQ 0 goes: a raised request waits in the request
/// register; it is taken into service when the processor accepts it, and the next request is held
/// until the end-of-interrupt command. Requests raised while one waits merge into it.
class InterruptController {
 public:
  void Raise() { requested_ = true; }
  /// True (and the request taken into service) when a waiting request may go to the processor.
  bool Accept() {
    if (!requested_ || in_service_) return false;
    requested_ = false;
    in_service_ = true;
    return true;
  }
  void EndOfInterrupt() { in_service_ = false; }

  bool requested() const { return requested_; }

 private:
  bool requested_ = false;
  bool in_service_ = false;
};

}  // namespace corvane
