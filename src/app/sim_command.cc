// SPDX-License-Identifier: MIT
#include "app/sim_command.h"

#include <memory>
#include <optional>

#include "app/sim_json.h"
#include "app/sim_options.h"
#include "app/sim_report.h"
#include "app/sim_vcd.h"
#include "app/sim_wav.h"
#include "cli/output_file.h"
#include "driver/program.h"
#include "driver/version.h"
#include "platform/disk/disk_files.h"
#include "platform/program_exit.h"

namespace corvane {
namespace {

constexpr const char* kUsage = "Usage: corvane-sim [OPTION]... <SongTitlesFile>";

/// Opens an output that was asked for (none when it was not); false after a message when it
/// cannot be written.
bool OpenOutput(const std::optional<std::string>& path, std::ostream& out,
                std::unique_ptr<OutputFile>& file, std::ostream& err) {
  if (!path) return true;
  file = std::make_unique<OutputFile>(out);
  if (file->Open(*path)) return true;
  err << "corvane-sim: " << file->error() << "\n";
  return false;
}

bool CommitOutput(OutputFile* file, std::ostream& err) {
  if (!file || file->Commit()) return true;
  err << "corvane-sim: " << file->error() << "\n";
  return false;
}

/// corvane-sim's own options, then the program's usage text as the program writes it.
void WriteHelp(std::ostream& out, std::ostream& err, const SimSetup& setup) {
  out << kUsage << "\n"
      << "Runs corvane on a simulated PC with a virtual MiniDisc deck on its parallel\n"
         "port and tells what the deck will show, how long sending takes and what will\n"
         "go wrong.\n\n"
         "Options:\n";
  WriteSimOptionHelp(out);
  out << "\nA FILE of '-' is standard output; the console and the report then go to\n"
         "standard error.\n\nThe program's usage:\n";
  RunOnVirtualDeck({"--help"}, err, nullptr, setup, {}, &out);
}

int Simulate(const SimOptions& options, std::ostream& out, std::ostream& err,
             const SimSetup& setup) {
  std::unique_ptr<OutputFile> vcd;
  std::unique_ptr<OutputFile> json;
  std::unique_ptr<OutputFile> wav;
  const bool titles_given = SendsTitles(options);
  if (titles_given &&
      (!OpenOutput(options.vcd, out, vcd, err) || !OpenOutput(options.json, out, json, err) ||
       !OpenOutput(options.wav, out, wav, err))) {
    return kSimFileError;
  }
  const bool output_is_file = (vcd && vcd->is_standard_output()) ||
                              (json && json->is_standard_output()) ||
                              (wav && wav->is_standard_output());
  std::ostream& console = output_is_file ? err : out;
  std::optional<VcdWatch> waveform;
  std::optional<WavWatch> sound;
  PortWatches watches;
  if (vcd) watches.Add(waveform.emplace(vcd->stream()));
  if (wav) watches.Add(sound.emplace(wav->stream()));
  const SimRun run =
      RunOnVirtualDeck(options.program_args, err, watches.empty() ? nullptr : &watches, setup,
                       options.run, &console);
  if (!titles_given || run.exit_code == kUsageExitCode) return run.exit_code;
  if (run.how == RunEnd::How::kTitlesNotFound) return kSimFileError;
  const SimReport report = BuildReport(run);
  console << RenderReport(report) << std::flush;
  if (json) json->stream() << ReportJson(report).dump(2) << "\n";
  const bool vcd_written = CommitOutput(vcd.get(), err);
  const bool json_written = CommitOutput(json.get(), err);
  bool wav_written = true;
  if (sound && sound->error()) {
    err << "corvane-sim: " << *sound->error() << "\n";
    wav.reset();  // never committed, so removed
    wav_written = false;
  }
  wav_written = CommitOutput(wav.get(), err) && wav_written;
  return vcd_written && json_written && wav_written ? run.exit_code : kSimFileError;
}

}  // namespace

int RunSimCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                  const SimSetup& setup) {
  const SimOptions options = ParseSimOptions(args);
  if (options.error) {
    err << "corvane-sim: " << *options.error << "\n"
        << kUsage << "\nTry 'corvane-sim --help' for more information.\n";
    return kSimUsageError;
  }
  if (options.version) {
    out << VersionText("corvane-sim");
    return 0;
  }
  // corvane-sim titles from the real files it is given; a caller's setup adds its own.
  DiskFiles disk;
  const SimSetup on_disk = [&](Simulation& sim) {
    sim.ReadFilesFrom(&disk);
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
  if (options.print_settings) {
    return RunOnVirtualDeck({kPrintSettingsOption}, err, nullptr, on_disk, options.run, &out)
        .exit_code;
  }
  return Simulate(options, out, err, on_disk);
}

}  // namespace corvane
