#include <new>

#include "driver/program.h"
#include "platform/program_exit.h"

namespace corvane {

namespace {

int ReportRunTimeError(std::ostream& err, const RunTimeError& error) {
  err << "corvane: run-time error: " << error.message << "\n";
  return error.exit_code();
}

}  // namespace

int RunCorvane(Dos& dos, Pc& pc, std::ostream& err, CodeOutput* tap, const RunOptions& options) {
  try {
    Program program(dos, pc, tap, options);
    program.Run();
    return 0;
  } catch (const ProgramStop& stop) {
    return stop.exit_code;
  } catch (const UsageError& error) {
    err << "corvane: " << error.message << "\n";
    return kUsageExitCode;
  } catch (const RunTimeError& error) {
    return ReportRunTimeError(err, error);
  } catch (const std::bad_alloc&) {
    return ReportRunTimeError(err, {Fault::kOutOfMemory, "out of memory"});
  }
}

}  // namespace corvane
