#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "driver/program.h"
#include "platform/host/host_platform.h"
#include "platform/program_exit.h"

namespace {

/// The whole run on the host. The platform lives exactly as long as the run, so the terminal,
/// the timer, the interrupt vector and the port are put back before the process exits.
int RunOnHost(std::vector<std::string> args) {
  corvane::HostPlatform platform(std::move(args));
  corvane::RunObserver no_observer;
  return corvane::RunCorvane(platform.dos(), platform.pc(), std::cerr, no_observer);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return RunOnHost(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::bad_alloc&) {  // the platform itself could not be set up
    std::cerr << "corvane: run-time error: out of memory\n";
    return static_cast<int>(corvane::Fault::kOutOfMemory);
  }
}
