// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include "app/sim_report.h"
#include "app/sim_run.h"
#include "driver/run_options.h"

namespace corvane {

/// What corvane knows before it sends: the same run on the simulated PC with the virtual deck,
/// exactly as corvane-sim makes it, so its time and warnings are corvane-sim's.
struct Preview {
  SimRun run;
  SimReport report;
  /// What the simulated run wrote on stderr (a usage error of --tracks).
  std::string err;

  /// Whether the run sends any code; false for the usage text, the version, a titles file that
  /// cannot be opened, and an option the titles file cannot satisfy.
  bool Sends() const { return run.press_count > 0; }
  /// How long the whole run takes, and how long from the start of title `index` (0-based, in
  /// the order sent) to its end.
  MachineTime Total() const { return run.end; }
  MachineTime LeftAtTitle(size_t index) const;
};

/// Runs the program on `args` and `options` on the simulated PC that `setup` gives its files
/// and environment.
Preview MakePreview(const std::vector<std::string>& args, const RunOptions& options,
                    const SimSetup& setup = {});

/// The preview for stderr: one line with the titles, key presses and time, and how they go out
/// when not through the parallel port (`how`, "through the sound card hw:1 at 96 kHz", from the
/// transmitter opened before the preview; else from the settings, "through the Broadlink device
/// at 192.168.1.5"), then one line per warning.
std::string PreviewText(const Preview& preview, const std::string& how = {});

}  // namespace corvane
