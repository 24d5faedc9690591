#include <iostream>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "app/output_file.h"
#include "app/sim_options.h"
#include "app/sim_report.h"
#include "app/sim_run.h"
#include "platform/program_exit.h"

namespace {

constexpr int kUsageError = 2;
constexpr int kWriteError = 1;

/// Opens the temporary file of an output that was asked for; nullptr when none was, and false
/// after a message when it cannot be made.
bool OpenOutput(const std::optional<std::string>& path,
                std::unique_ptr<corvane::OutputFile>& file) {
  if (!path) return true;
  file = std::make_unique<corvane::OutputFile>();
  if (file->Open(*path)) return true;
  std::cerr << "corvane-sim: " << file->error() << "\n";
  return false;
}

bool CommitOutput(corvane::OutputFile* file) {
  if (!file || file->Commit()) return true;
  std::cerr << "corvane-sim: " << file->error() << "\n";
  return false;
}

/// The run and its report. With any argument count but one the program only shows its usage
/// text, so there is nothing to report and no file is written.
int Simulate(const corvane::SimOptions& options) {
  const bool titles_given = options.program_args.size() == 1;
  std::unique_ptr<corvane::OutputFile> vcd;
  std::unique_ptr<corvane::OutputFile> json;
  if (titles_given && (!OpenOutput(options.vcd, vcd) || !OpenOutput(options.json, json))) {
    return kWriteError;
  }
  const corvane::SimRun run =
      corvane::RunOnVirtualDeck(options.program_args, std::cerr, vcd ? &vcd->stream() : nullptr);
  std::cout << run.console;
  if (!titles_given) return run.exit_code;
  const corvane::SimReport report = corvane::BuildReport(run);
  std::cout << corvane::RenderReport(report) << std::flush;
  if (json) json->stream() << corvane::ReportJson(report).dump(2) << "\n";
  const bool written = CommitOutput(vcd.get()) & CommitOutput(json.get());
  return written ? run.exit_code : kWriteError;
}

}  // namespace

int main(int argc, char** argv) {
  const corvane::SimOptions options =
      corvane::ParseSimOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (options.error) {
    std::cerr << "corvane-sim: " << *options.error << "\n" << corvane::kSimUsage << "\n";
    return kUsageError;
  }
  try {
    return Simulate(options);
  } catch (const std::bad_alloc&) {
    std::cerr << "corvane-sim: out of memory\n";
    return static_cast<int>(corvane::Fault::kOutOfMemory);
  }
}
