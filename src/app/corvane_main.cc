#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "app/corvane_options.h"
#include "driver/program.h"
#include "platform/host/host_platform.h"
#include "platform/program_exit.h"

namespace {

/// The whole run on the host. The platform lives exactly as long as the run, so the terminal,
/// the timer, the interrupt vector and the port are put back before the process exits.
int RunOnHost(const corvane::CorvaneOptions& options) {
  corvane::HostPlatform platform(options.program_args);
  corvane::RunObserver no_observer;
  return corvane::RunCorvane(platform.dos(), platform.pc(), std::cerr, no_observer, options.run);
}

int Corvane(const std::vector<std::string>& args) {
  const corvane::CorvaneOptions options = corvane::ParseCorvaneOptions(args);
  if (options.error) {
    std::cerr << "corvane: " << *options.error << "\n" << corvane::CorvaneUsageLine() << "\n";
    return corvane::kUsageExitCode;
  }
  const int exit_code = RunOnHost(options);
  if (options.help) std::cout << corvane::CorvaneOptionsHelp() << std::flush;
  return exit_code;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Corvane(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::bad_alloc&) {  // the platform itself could not be set up
    std::cerr << "corvane: run-time error: out of memory\n";
    return static_cast<int>(corvane::Fault::kOutOfMemory);
  }
}
