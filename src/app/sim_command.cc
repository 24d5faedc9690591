// SPDX-License-Identifier: MIT
#include "app/sim_command.h"

#include <cerrno>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>

#include "app/deck_list.h"
#include "app/sim_calibration.h"
#include "app/sim_json.h"
#include "app/sim_options.h"
#include "app/sim_report.h"
#include "app/sim_vcd.h"
#include "app/sim_wav.h"
#include "app/titles_once.h"
#include "cli/fd_stream.h"
#include "cli/output_file.h"
#include "driver/deck_choice.h"
#include "platform/disk/disk_files.h"
#include "platform/errno_text.h"
#include "platform/program_exit.h"

namespace corvane {
namespace {

/// Opens an output that was asked for (none when it was not); false after a message when it
/// cannot be written.
bool OpenOutput(const std::optional<std::string>& path, std::ostream& out,
                std::unique_ptr<OutputFile>& file, std::ostream& err) {
  if (!path) return true;
  file = std::make_unique<OutputFile>(out);
  if (file->Open(*path)) return true;
  kCorvaneSim.Say(err, file->error());
  return false;
}

bool CommitOutput(OutputFile* file, std::ostream& err) {
  if (!file || file->Commit()) return true;
  kCorvaneSim.Say(err, file->error());
  return false;
}

/// corvane-sim's own options, then the program's usage text as the program writes it.
void WriteHelp(std::ostream& out, std::ostream& err, const SimSetup& setup) {
  out << SimCommandLine().Help()
      << "\nA FILE of '-' is standard output; the console and the report then go to\n"
         "standard error.\n\nThe program's usage:\n";
  RunOnVirtualDeck({}, err, nullptr, setup, {}, &out);
}

/// The profile of --deck-truth, or the default deck; false after a message when it cannot be
/// read.
bool ReadTruth(const std::optional<std::string>& path, deck::DeckProfile& truth,
               std::ostream& err) {
  if (!path) return true;
  std::ifstream file(*path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  if (!file || file.bad()) {
    kCorvaneSim.Say(err, "cannot read " + *path + ": " + ErrnoText(errno));
    return false;
  }
  const deck::DeckProfileRead read = deck::ReadDeckProfile(text.str());
  if (!read.profile) {
    kCorvaneSim.Say(err, *path + ": " + read.error);
    return false;
  }
  truth = *read.profile;
  return true;
}

/// --calibrate: the calibration against the virtual deck, its dialogue on `out` (on `err` when
/// the profile goes to standard output), the profile to -o FILE or standard output.
int Calibrate(const SimOptions& options, std::ostream& out, std::ostream& err,
              const SimSetup& setup, const deck::DeckProfile& truth) {
  std::unique_ptr<OutputFile> profile;
  if (!OpenOutput(options.calibration.output.value_or(kStandardOutput), out, profile, err)) {
    return kSimFileError;
  }
  std::ostream& dialogue = profile->is_standard_output() ? err : out;
  const SimCalibration found = CalibrateOnVirtualDeck(truth, dialogue, err, setup, options.run);
  if (!found.unreadable.empty()) {
    kCorvaneSim.Say(err, "the calibration cannot read the virtual deck: " + found.unreadable);
  }
  if (!found.profile) return found.exit_code == 0 ? kSimFileError : found.exit_code;
  profile->stream() << *found.profile;
  if (!CommitOutput(profile.get(), err)) return kSimFileError;
  if (!profile->is_standard_output()) {
    dialogue << "\nThe profile found is in " << *options.calibration.output
             << "; choose it with --deck " << *options.calibration.output << ".\n";
  }
  return 0;
}

int Simulate(const SimOptions& options, std::ostream& out, std::ostream& err, const SimSetup& setup,
             SimTerminals terminals, const deck::DeckProfile& truth) {
  std::unique_ptr<OutputFile> vcd;
  std::unique_ptr<OutputFile> json;
  std::unique_ptr<OutputFile> wav;
  if (!OpenOutput(options.vcd, out, vcd, err) || !OpenOutput(options.json, out, json, err) ||
      !OpenOutput(options.wav, out, wav, err)) {
    return kSimFileError;
  }
  const bool console_on_err = (vcd && vcd->is_standard_output()) ||
                              (json && json->is_standard_output()) ||
                              (wav && wav->is_standard_output());
  std::ostream& console = console_on_err ? err : out;
  std::optional<VcdWatch> waveform;
  std::optional<WavWatch> sound;
  PortWatches watches;
  if (vcd) watches.Add(waveform.emplace(vcd->stream()));
  if (wav) watches.Add(sound.emplace(wav->stream()));
  const bool terminal = console_on_err ? terminals.err : terminals.out;
  const SimSetup on_console = [&](Simulation& sim) {
    if (setup) setup(sim);
    sim.SetConsoleIsTerminal(terminal);
  };
  const SimRun run =
      RunOnVirtualDeck(options.program_args, err, watches.empty() ? nullptr : &watches, on_console,
                       options.run, &console, nullptr, options.deck_truth ? &truth : nullptr);
  if (run.exit_code == kUsageExitCode || run.exit_code == kDeckExitCode) return run.exit_code;
  if (run.how == RunEnd::How::kTitlesNotFound) return kSimFileError;
  const SimReport report = BuildReport(run);
  console << RenderReport(report) << std::flush;
  if (json) json->stream() << ReportJson(report).dump(2) << "\n";
  const bool vcd_written = CommitOutput(vcd.get(), err);
  const bool json_written = CommitOutput(json.get(), err);
  bool wav_written = true;
  if (sound && sound->error()) {
    kCorvaneSim.Say(err, *sound->error());
    wav.reset();  // never committed, so removed
    wav_written = false;
  }
  wav_written = CommitOutput(wav.get(), err) && wav_written;
  return vcd_written && json_written && wav_written ? run.exit_code : kSimFileError;
}

int RunSim(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           const SimSetup& setup, SimTerminals terminals) {
  SimOptions options = ParseSimOptions(args);
  if (options.error) {
    SimCommandLine().TellUsageError(err, *options.error);
    return kSimUsageError;
  }
  if (options.version && !options.help) {
    out << SimCommandLine().Version();
    return 0;
  }
  if (options.run.list_decks && !options.help) {
    ListDecks(out, HostDeckFolders());
    return 0;
  }
  options.run.deck_folders = ShippedDeckFolders();
  // corvane-sim titles from the real files it is given; a caller's setup adds its own.
  DiskFiles disk;
  FileStore* files = &disk;
  const SimSetup on_disk = [&](Simulation& sim) {
    sim.ReadFilesFrom(files);
    for (const SimStall& stall : options.stalls) {
      sim.ScriptStallInPlay(stall.code, stall.tick,
                            static_cast<MachineTime>(stall.ms * kUnitsPerMillisecond));
    }
    if (setup) setup(sim);
  };
  if (options.help) {
    WriteHelp(out, err, on_disk);
    return 0;
  }
  if (options.run.print_settings) {
    return RunOnVirtualDeck({}, err, nullptr, on_disk, options.run, &out).exit_code;
  }
  deck::DeckProfile truth;
  if (!ReadTruth(options.deck_truth, truth, err)) return kSimFileError;
  if (options.calibration.calibrate) return Calibrate(options, out, err, on_disk, truth);
  // A titles file that can be read only once is read as corvane reads it, so that the two agree.
  TitlesOnce once(options.program_args);
  if (!once.problem().empty()) {
    kCorvaneSim.Say(err, once.problem());
    return kSimFileError;
  }
  files = &once;
  return Simulate(options, out, err, on_disk, terminals, truth);
}

}  // namespace

int RunSimCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                  const SimSetup& setup, SimTerminals terminals) {
  const int exit_code = RunSim(args, out, err, setup, terminals);
  // A failure of its own was told already; a run that went well must not hide lost output.
  const std::string failure = WriteFailure(out);
  if (exit_code != 0 || failure.empty()) return exit_code;
  kCorvaneSim.Say(err, "cannot write standard output: " + failure);
  return kSimFileError;
}

}  // namespace corvane
