// SPDX-License-Identifier: MIT
#include "app/corvane_command.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>

#include "app/calibration_terminal.h"
#include "app/corvane_options.h"
#include "app/deck_list.h"
#include "app/end_report.h"
#include "app/open_first.h"
#include "app/preview.h"
#include "app/progress.h"
#include "app/send_question.h"
#include "app/sim_calibration.h"
#include "app/titles_once.h"
#include "cli/output_file.h"
#include "driver/deck_choice.h"
#include "driver/program.h"
#include "platform/dos.h"
#include "platform/program_exit.h"
#include "platform/program_voice.h"
#include "transmit/host/host_transmitters.h"
#include "transmit/transmitters.h"

namespace corvane {
namespace {

constexpr const char* kNothingSent =
    "nothing was sent; corvane-sim shows what the titles would do, and --no-transmitter times a "
    "real run without a deck";

/// The titles file, read once, and its preview: what the run sends is what the preview showed.
/// A file that changes before the run begins (edited while the question waits, as a warning
/// invites) is read and previewed again, so the new titles are previewed and warned of too.
class PreviewedTitles {
 public:
  /// The most previews of a file that keeps changing before nothing is sent.
  static constexpr int kMostPreviews = 3;

  PreviewedTitles(const CorvaneOptions& options, const CorvaneSetup& setup)
      : options_(options), setup_(setup) {
    Read();
  }

  TitlesOnce& files() { return *files_; }
  const Preview& preview() const { return *preview_; }
  int previews() const { return previews_; }
  bool Changed() const { return files_->Changed(); }

  /// Reads the file and previews it again; false, after saying why, when it cannot be.
  bool Again() {
    kCorvane.Say(*setup_.err,
                 files_->Shown() + " changed since its preview; it is previewed again");
    Read();
    if (files_->problem().empty()) return true;
    kCorvane.Say(*setup_.err, files_->problem());
    return false;
  }

 private:
  void Read() {
    files_.emplace(options_.program_args);
    ++previews_;
    if (!files_->problem().empty()) return;
    preview_.emplace(MakePreview(options_.program_args, options_.run, [&](Simulation& sim) {
      sim.ReadFilesFrom(&*files_);
      if (setup_.preview_environment) setup_.preview_environment(sim);
    }));
  }

  const CorvaneOptions& options_;
  const CorvaneSetup& setup_;
  std::optional<TitlesOnce> files_;
  std::optional<Preview> preview_;
  int previews_ = 0;
};

/// Whether to send after the preview: an answer other than kSend when the user declined.
std::optional<SendAnswer> Declined(const CorvaneOptions& options, const Preview& preview,
                                   const CorvaneSetup& setup) {
  if (options.quiet || options.yes || preview.report.warnings.empty()) return std::nullopt;
  if (setup.question_tty < 0) return std::nullopt;
  const SendAnswer answer = AskToSend(setup.question_tty);
  if (answer == SendAnswer::kSend) return std::nullopt;
  kCorvane.Say(*setup.err, "nothing was sent");
  return answer;
}

/// Where the profile the calibration finds goes: -o FILE, else the user's deck folder
/// ($XDG_CONFIG_HOME/corvane/decks/, made when missing), as calibrated.deck or, when that is
/// taken, the first free calibrated-N.deck. Empty after telling why there is none.
/// Opens what the run sends through before it starts, and hands it to the platform; a
/// transmitter that cannot be had is said, with nothing sent, and left in the answer's problem.
OpenedFirst OpenTransmitterFirst(const Settings& settings, const CorvaneSetup& setup,
                                 HostPlatform::Options& platform) {
  OpenedFirst first = OpenFirst(settings, setup.port_library, setup.transmitters, *platform.notices,
                                /*pulses=*/true);
  if (!first.problem.empty()) {
    kCorvane.Say(*setup.err, first.problem);
    kCorvane.Say(*setup.err, kNothingSent);
    return first;
  }
  HostTransmitters transmitters = setup.transmitters;
  transmitters.opened = std::move(first.transmitter);
  platform.transmitters = transmitters;
  return first;
}

std::string ProfilePath(const CalibrationRequest& request, const CorvaneSetup& setup) {
  if (request.output) return *request.output;
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  std::filesystem::path folder;
  if (config && *config == '/') {
    folder = config;
  } else if (home && *home) {
    folder = std::filesystem::path(home) / ".config";
  } else {
    kCorvane.Say(*setup.err,
                 "no folder for the profile: neither XDG_CONFIG_HOME nor HOME is "
                 "set; name the file with -o FILE");
    return "";
  }
  folder = folder / "corvane" / "decks";
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) {
    kCorvane.Say(*setup.err, "cannot make " + folder.string() + ": " + error.message());
    return "";
  }
  std::filesystem::path path = folder / "calibrated.deck";
  for (int n = 2; std::filesystem::exists(path, error); ++n) {
    path = folder / ("calibrated-" + std::to_string(n) + ".deck");
  }
  return path.string();
}

/// The calibration in real time, its questions answered at the keyboard.
int CalibrateOnHost(const RunOptions& run, PortDevice& port, HostPlatform::Options platform,
                    std::ostream& err, std::optional<std::string>& profile) {
  platform.port_device = &port;
  HostPlatform host({}, platform);
  TerminalAnswerer answerer(host.dos(), err);
  RunOptions options = run;
  options.calibrate = &answerer;
  RunObserver nobody;
  const int exit_code = RunCorvane(host.dos(), host.pc(), err, nobody, options);
  profile = answerer.profile();
  return exit_code;
}

/// corvane --calibrate: the calibration first on the simulated deck (the settings, the
/// transmitter), then in real time through the transmitter, and the profile written whole.
int Calibrate(const CorvaneOptions& options, const CorvaneSetup& setup) {
  // The answers come from the keyboard, which without a terminal would never have a key.
  if (setup.question_tty < 0) {
    kCorvane.Say(*setup.err,
                 "--calibrate asks what the deck shows and needs a terminal to ask at, in the "
                 "foreground; nothing was sent");
    return kCalibrationExitCode;
  }
  std::ostringstream preview_err;
  std::ostringstream no_dialogue;
  const SimCalibration preview = CalibrateOnVirtualDeck(
      deck::DeckProfile{}, no_dialogue, preview_err, setup.preview_environment, options.run);
  if (!preview.profile) {
    *setup.err << preview_err.str() << std::flush;
    return preview.exit_code;
  }
  const std::string path = ProfilePath(options.calibration, setup);
  if (path.empty()) return kCalibrationExitCode;
  OutputFile file(*setup.out);
  if (!file.Open(path)) {
    kCorvane.Say(*setup.err, file.error());
    return kCalibrationExitCode;
  }
  HostPlatform::Options platform = setup.platform;
  platform.transmitters = setup.transmitters;
  NoPort no_port;
  OpenedFirst first;
  if (!options.no_transmitter) {
    first = OpenTransmitterFirst(preview.settings, setup, platform);
    if (!first.problem.empty()) return kNoTransmitterExitCode;
  }
  std::optional<std::string> profile;
  const int exit_code =
      CalibrateOnHost(options.run, first.port ? static_cast<PortDevice&>(*first.port) : no_port,
                      platform, *setup.err, profile);
  if (exit_code != 0 || !profile) return exit_code;
  file.stream() << *profile;
  if (!file.Commit()) {
    kCorvane.Say(*setup.err, file.error());
    return kCalibrationExitCode;
  }
  if (file.is_standard_output()) return 0;
  const std::string name = std::filesystem::path(path).stem().string();
  *setup.err << "\nThe profile is in " << path << ". Choose it with --deck " << path
             << (options.calibration.output
                     ? ""
                     : ", --deck " + name + " or Deck=" + name + " in Corvane.ini")
             << ".\n";
  return 0;
}

int Send(const CorvaneOptions& options, PreviewedTitles& titles, PortDevice& port,
         const CorvaneSetup& setup, const HostPlatform::Options& platform,
         const std::string& how = {}) {
  for (;;) {
    if (!options.quiet) *setup.err << PreviewText(titles.preview(), how) << std::flush;
    if (const std::optional<SendAnswer> answer = Declined(options, titles.preview(), setup)) {
      return *answer == SendAnswer::kBreak ? Dos::kBreakExitCode : 0;
    }
    if (!titles.Changed()) break;
    if (titles.previews() == PreviewedTitles::kMostPreviews || !titles.Again()) {
      if (titles.previews() == PreviewedTitles::kMostPreviews) {
        kCorvane.Say(*setup.err, titles.files().Shown() + " keeps changing");
      }
      kCorvane.Say(*setup.err, "nothing was sent");
      return kTitlesTooLongExitCode;
    }
  }
  const Preview& preview = titles.preview();
  RunObservers observers;
  std::vector<int> planned;
  for (const SimRun::SentTitle& title : preview.run.sent_titles) planned.push_back(title.track);
  // The command that sends again goes through the same transmitter.
  std::vector<std::string> transmitter;
  if (options.no_transmitter) {
    transmitter = {"--no-transmitter"};
  } else if (options.run.transmitter) {
    transmitter = {"--transmitter", options.run.transmitter->typed};
  }
  EndReport report(*setup.err, planned, options.program_args[0], options.run.tracks,
                   setup.err_is_console, transmitter);
  Progress progress(*setup.err, preview);
  if (!options.quiet) {
    observers.Add(report);
    if (setup.err_terminal) observers.Add(progress);
  }
  return RunOnHost(options.program_args, options.run, port, platform, *setup.err, observers);
}

}  // namespace

int RunOnHost(const std::vector<std::string>& args, const RunOptions& options, PortDevice& port,
              HostPlatform::Options platform, std::ostream& err, RunObserver& observer) {
  platform.port_device = &port;
  HostPlatform host(args, platform);
  return RunCorvane(host.dos(), host.pc(), err, observer, options);
}

int RunCorvaneCommand(const std::vector<std::string>& args, const CorvaneSetup& setup) {
  CorvaneOptions options = ParseCorvaneOptions(args);
  if (options.error) {
    CorvaneCommandLine().TellUsageError(*setup.err, *options.error);
    return kUsageExitCode;
  }
  if (options.version && !options.help) {
    *setup.out << CorvaneCommandLine().Version() << std::flush;
    return 0;
  }
  if (options.run.list_decks && !options.help) {
    ListDecks(*setup.out, HostDeckFolders());
    return 0;
  }
  options.run.deck_folders = ShippedDeckFolders();
  if (options.calibration.calibrate && !options.help && !options.run.print_settings) {
    return Calibrate(options, setup);
  }
  NoPort no_port;
  RunObserver no_observer;
  PreviewedTitles titles(options, setup);
  if (!titles.files().problem().empty()) {
    kCorvane.Say(*setup.err, titles.files().problem());
    kCorvane.Say(*setup.err, "nothing was sent");
    return kTitlesTooLongExitCode;
  }
  HostPlatform::Options platform = setup.platform;
  platform.files = &titles.files();
  platform.transmitters = setup.transmitters;
  const Preview& preview = titles.preview();
  if (preview.run.exit_code == kUsageExitCode || preview.run.exit_code == kDeckExitCode) {
    *setup.err << preview.err << std::flush;
    return preview.run.exit_code;
  }
  if (!preview.Sends()) {  // the usage text, the settings, or no titles file: nothing to send
    const int exit_code =
        RunOnHost(options.program_args, options.run, no_port, platform, *setup.err, no_observer);
    // A transmitter that cannot be had as the settings ask (a carrier it cannot send).
    if (exit_code == kNoTransmitterExitCode) kCorvane.Say(*setup.err, kNothingSent);
    if (options.help) *setup.out << CorvaneCommandLine().Help() << std::flush;
    return exit_code;
  }
  if (options.no_transmitter) {
    CorvaneOptions nowhere = options;  // the port's timing, and no transmitter at all
    const TransmitterChoice port =
        TransmitterChoiceOf(TransmitterRowOf(TransmitterId::kParallelPort));
    nowhere.run.transmitter = TypedTransmitter{port, port.text};
    return Send(nowhere, titles, no_port, setup, platform);
  }
  OpenedFirst first = OpenTransmitterFirst(preview.run.settings, setup, platform);
  if (!first.problem.empty()) return kNoTransmitterExitCode;
  return Send(options, titles, first.port ? static_cast<PortDevice&>(*first.port) : no_port, setup,
              platform, first.how);
}

}  // namespace corvane
