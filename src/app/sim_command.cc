#include "app/sim_command.h"

#include <cstdlib>
#include <memory>
#include <optional>

#include "app/output_file.h"
#include "app/sim_options.h"
#include "app/sim_report.h"
#include "platform/host/disk_files.h"
#include "platform/program_exit.h"

namespace corvane {
namespace {

/// Opens the temporary file of an output that was asked for (none when it was not); false after
/// a message when it cannot be made.
bool OpenOutput(const std::optional<std::string>& path, std::unique_ptr<OutputFile>& file,
                std::ostream& err) {
  if (!path) return true;
  file = std::make_unique<OutputFile>();
  if (file->Open(*path)) return true;
  err << "corvane-sim: " << file->error() << "\n";
  return false;
}

bool CommitOutput(OutputFile* file, std::ostream& err) {
  if (!file || file->Commit()) return true;
  err << "corvane-sim: " << file->error() << "\n";
  return false;
}

int Simulate(const SimOptions& options, std::ostream& out, std::ostream& err,
             const SimSetup& setup) {
  const bool titles_given = SendsTitles(options);
  std::unique_ptr<OutputFile> vcd;
  std::unique_ptr<OutputFile> json;
  if (titles_given &&
      (!OpenOutput(options.vcd, vcd, err) || !OpenOutput(options.json, json, err))) {
    return kSimWriteError;
  }
  const SimRun run = RunOnVirtualDeck(options.program_args, err, vcd ? &vcd->stream() : nullptr,
                                      setup, options.run);
  out << run.console;
  if (!titles_given || run.exit_code == kUsageExitCode) return run.exit_code;
  const SimReport report = BuildReport(run);
  out << RenderReport(report) << std::flush;
  if (json) json->stream() << ReportJson(report).dump(2) << "\n";
  const bool vcd_written = CommitOutput(vcd.get(), err);
  const bool json_written = CommitOutput(json.get(), err);
  return vcd_written && json_written ? run.exit_code : kSimWriteError;
}

}  // namespace

void PassConfigFolder(Simulation& sim) {
  for (const char* name : {"XDG_CONFIG_HOME", "HOME"}) {
    if (const char* value = std::getenv(name)) sim.SetEnv(name, value);
  }
}

int RunSimCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                  const SimSetup& setup) {
  const SimOptions options = ParseSimOptions(args);
  if (options.error) {
    err << "corvane-sim: " << *options.error << "\n" << kSimUsage << "\n";
    return kSimUsageError;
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
  return Simulate(options, out, err, on_disk);
}

}  // namespace corvane
