// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <iostream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/sim_run.h"
#include "driver/run_observer.h"
#include "driver/run_options.h"
#include "platform/host/host_platform.h"
#include "transmit/host/host_transmitters.h"
#include "transmit/host/parallel_ports.h"

namespace corvane {

/// Where corvane meets the machine; the defaults are a user's, tests put their own.
struct CorvaneSetup {
  /// The options of --help, after the program's usage text on the console; the version.
  std::ostream* out = &std::cout;
  std::ostream* err = &std::cerr;
  /// The console, the keyboard and the platform's notices of the real run.
  HostPlatform::Options platform;
  /// How the real run opens its transmitters (the sound cards of tests by their configuration).
  HostTransmitters transmitters;
  std::function<std::unique_ptr<PortLibrary>()> port_library = SystemPortLibrary;
  /// stderr is a terminal: the progress goes to its title.
  bool err_terminal = false;
  /// stderr and the console are one terminal: the end report starts on a line of its own after
  /// a console line left unfinished.
  bool err_is_console = false;
  /// The terminal to ask on when the preview warns; -1 for none (the run then starts at once,
  /// and a calibration, which has questions to ask, does not start).
  int question_tty = -1;
  /// Gives the preview's simulated PC the environment the real run has (the user's config
  /// folder).
  SimSetup preview_environment = PassConfigFolder;
};

/// Exit code of a titles file that can be read only once (a pipe, a device) and goes on beyond
/// what corvane keeps of it (TitlesOnce::kMostKept): nothing is sent.
inline constexpr int kTitlesTooLongExitCode = 1;

/// Exit code of a calibration that cannot be had: no terminal to ask at (nothing is sent), or a
/// profile that cannot be written (nothing is sent when that is found before).
inline constexpr int kCalibrationExitCode = 1;

/// corvane with its arguments: the options, the preview on the simulated PC, the parallel port
/// found, opened and claimed before the first code (no port, no run: kNoTransmitterExitCode),
/// the question when the preview warns, the run in real time with its progress, and the end
/// report. With --calibrate, the calibration (previewed on the simulated deck, then in real time
/// with the questions at the keyboard) and its profile written to -o FILE or the user's deck
/// folder. Returns the exit status.
int RunCorvaneCommand(const std::vector<std::string>& args, const CorvaneSetup& setup = {});

/// The program's run on the host with the parallel port `port`, which must have been opened on
/// this thread before: the platform made here then starts its tick thread, which inherits the
/// I/O permission a port reached by raw I/O needs.
int RunOnHost(const std::vector<std::string>& args, const RunOptions& options, PortDevice& port,
              HostPlatform::Options platform, std::ostream& err, RunObserver& observer);

}  // namespace corvane
