#include "app/sim_run.h"

#include <ctime>
#include <memory>

#include "deck/vcd_writer.h"
#include "deck/virtual_deck.h"
#include "driver/program.h"
#include "driver/settings_file.h"
#include "platform/program_exit.h"

namespace corvane {
namespace {

/// The settings that the program will read, read the same way on a simulation of their own, so
/// that the run's console holds only the program's output. A settings file that cannot be read
/// leaves the defaults: the run itself then reports the error.
Settings ReadSettingsAside(const SimSetup& setup) {
  Simulation aside({}, Simulation::Options{.log_ports = false});
  if (setup) setup(aside);
  Settings settings;
  try {
    ReadSettings(aside.dos(), settings);
  } catch (const RunTimeError&) {
  }
  return settings;
}

/// The header of a waveform written now: the date in UTC and this program's version.
VcdWriter::Header HeaderNow() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char date[64];
  std::strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S UTC", &utc);
  return {date, "corvane-sim " CORVANE_VERSION};
}

void CollectDeck(const VirtualDeck& deck, SimRun& run) {
  run.disc_title = deck.disc_title();
  run.track_titles = deck.track_titles();
  run.presses = deck.presses();
  run.deck_warnings = deck.warnings();
}

}  // namespace

SimRun RunOnVirtualDeck(const std::vector<std::string>& args, std::ostream& err, std::ostream* vcd,
                        const SimSetup& setup) {
  SimRun run;
  run.settings = ReadSettingsAside(setup);
  Simulation sim(args, Simulation::Options{.log_ports = false});
  if (setup) setup(sim);
  VirtualDeck deck;
  std::unique_ptr<VcdWriter> writer;
  if (vcd) writer = std::make_unique<VcdWriter>(*vcd, HeaderNow(), &deck);
  sim.core().SetFallbackDevice(writer ? static_cast<PortDevice*>(writer.get()) : &deck);
  run.exit_code = RunCorvane(sim.dos(), sim.pc(), err);
  run.end = sim.now();
  if (writer) writer->Finish(run.end);
  deck.Finish(run.end);
  run.console = sim.console();
  CollectDeck(deck, run);
  return run;
}

}  // namespace corvane
