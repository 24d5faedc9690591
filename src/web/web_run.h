// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <vector>

#include "app/sim_options.h"
#include "driver/run_observer.h"
#include "driver/run_options.h"
#include "driver/track_list.h"
#include "platform/host/break_signal.h"
#include "platform/host/termination_signal.h"
#include "transmit/host/parallel_ports.h"
#include "web/run_hub.h"
#include "web/settings_edit.h"
#include "web/titles_table.h"

namespace corvane::web {

/// What a page asks to send: its table, its settings that differ from the file's, and the
/// tracks when it sends only some of them again.
struct SendRequest {
  Disc disc;
  SettingValues changed;
  std::optional<TrackList> tracks;
  std::string page;  ///< the id of the page that asks
};

/// How the server's runs go.
struct RunSetup {
  bool simulate = false;  ///< to the virtual deck, on simulated time
  double speed = 1;       ///< a simulated run's pace: times a real deck's, 0 as fast as it goes
  std::vector<SimStall> stalls;  ///< a simulated run's stalls, as corvane-sim --stall
  /// The server's owners of the ending signals, which a simulated run looks at (a real run's
  /// platform takes the signals itself while it runs). Both or neither.
  TerminationSignal* termination = nullptr;
  BreakSignal* break_signal = nullptr;
  /// The server's standard error: every message and end report of a run also goes there.
  std::ostream* log = nullptr;
  std::function<std::unique_ptr<PortLibrary>()> port_library = SystemPortLibrary;
  /// What every preview and run takes from the command line: --deck, --timing, and where the
  /// shipped deck profiles are.
  RunOptions options;
};

/// The server's one run, driven exactly as corvane drives it: the preview on the simulated PC,
/// the parallel port opened before the platform that plays it (or the infrared transmitter by
/// the run itself), RunCorvane with the end report and the progress as observers; or, for
/// --simulate, the same program on the simulated PC with the virtual deck, at the pace asked
/// for. The console, the messages and the progress go to the hub as the run goes.
class WebRun {
 public:
  WebRun(RunHub& hub, RunSetup setup);
  ~WebRun();
  WebRun(const WebRun&) = delete;
  WebRun& operator=(const WebRun&) = delete;

  /// Sends `request` on this thread, which must be the program's: the one that gets the ending
  /// signals. The hub must have been reserved for it; a stop asked of the hub since then stops
  /// it before its first character. Returns how the run ended.
  RunEnd Send(const SendRequest& request, const SettingsBase& base);

  /// Stops the run as Esc does, from any thread: before the next character of the title being
  /// sent, with the deck's name entry left open. Nothing when no run is on; a run reserved and
  /// not yet started is stopped through the hub (RunHub::RequestStop).
  void Stop();

 private:
  class Notes;
  struct Prepared;
  /// The run on the simulated PC; what the virtual deck stored goes to last_deck_.
  void Simulate(const Prepared& prepared, RunObserver& observers, std::ostream& err);
  void OnHost(const Prepared& prepared, RunObserver& observers, Notes& notes, std::ostream& err);
  void Log(std::string_view line);

  RunHub& hub_;
  RunSetup setup_;
  std::atomic<bool> stop_{false};
  /// The write end of the real run's keyboard, -1 between runs.
  std::mutex keys_mutex_;
  int keys_ = -1;
  nlohmann::json last_deck_;
};

}  // namespace corvane::web
