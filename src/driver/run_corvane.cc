// SPDX-License-Identifier: MIT
#include <new>

#include "driver/damage_notices.h"
#include "driver/deck_choice.h"
#include "driver/program.h"
#include "driver/program_run.h"
#include "platform/program_exit.h"
#include "platform/program_voice.h"

namespace corvane {

namespace {

RunEnd ReportRunTimeError(std::ostream& err, const RunTimeError& error) {
  kCorvane.Say(err, "run-time error: " + error.message);
  return {RunEnd::How::kRunTimeError, error.exit_code(), 0, error.message, {}, error.code_in_doubt};
}

/// The platform stops with 0 only for an Esc in a title, with its break code for Ctrl-Break and
/// with the signal's code for a termination (a console that is a pipe without a reader raises
/// SIGPIPE).
RunEnd EndOfStop(int exit_code) {
  if (exit_code == 0) return {RunEnd::How::kEsc, 0, 0, {}, {}};
  if (exit_code == Dos::kBreakExitCode) return {RunEnd::How::kBreak, exit_code, 0, {}, {}};
  return {RunEnd::How::kSignal, exit_code, exit_code - Dos::kSignalExitBase, {}, {}};
}

/// The run, with the program's state released (and so the timer and the port put back) before
/// it returns.
RunEnd RunProgram(Dos& dos, Pc& pc, std::ostream& err, RunObserver& observer,
                  const RunOptions& options) {
  try {
    Program program(dos, pc, err, observer, options);
    return {program.Run(), 0, 0, {}, {}};
  } catch (const ProgramStop& stop) {
    return EndOfStop(stop.exit_code);
  } catch (const DeckError& error) {
    kCorvane.Say(err, error.message);
    return {RunEnd::How::kUsageError, kDeckExitCode, 0, error.message, {}};
  } catch (const UsageError& error) {
    kCorvane.Say(err, error.message);
    return {RunEnd::How::kUsageError, kUsageExitCode, 0, error.message, {}};
  } catch (const RunTimeError& error) {
    return ReportRunTimeError(err, error);
  } catch (const std::bad_alloc&) {
    return ReportRunTimeError(err, {Fault::kOutOfMemory, "out of memory"});
  }
}

}  // namespace

int RunCorvane(Dos& dos, Pc& pc, std::ostream& err, RunObserver& observer,
               const RunOptions& options) {
  DamageNotices notices(err);
  RunObservers both{&notices, &observer};
  RunEnd end = RunProgram(dos, pc, err, both, options);
  end.titles_to_check = notices.titles_to_check();
  both.OnRunEnd(end);
  return end.exit_code;
}

}  // namespace corvane
