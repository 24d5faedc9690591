#include "app/sim_run.h"

#include <ctime>
#include <memory>

#include "deck/vcd_writer.h"
#include "deck/virtual_deck.h"
#include "driver/program.h"

namespace corvane {
namespace {

/// What the program tells of the run that the report needs: the settings it read (the defaults
/// when it read none) and the titles it typed.
class RunNotes final : public RunObserver {
 public:
  explicit RunNotes(SimRun& run) : run_(run) {}
  void OnSettings(const Settings& settings) override { run_.settings = settings; }
  void OnTitleEnd(const RunTitle& title) override {
    run_.typed_titles[title.track] = std::string(title.text);
  }

 private:
  SimRun& run_;
};

/// The header of a waveform written now: the date in UTC and this program's version.
deck::VcdWriter::Header HeaderNow() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char date[64];
  std::strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S UTC", &utc);
  return {date, "corvane-sim " CORVANE_VERSION};
}

void CollectDeck(const deck::VirtualDeck& deck, SimRun& run) {
  run.disc_title = deck.disc_title();
  run.track_titles = deck.track_titles();
  run.presses = deck.presses();
  run.deck_warnings = deck.warnings();
}

}  // namespace

SimRun RunOnVirtualDeck(const std::vector<std::string>& args, std::ostream& err, std::ostream* vcd,
                        const SimSetup& setup) {
  SimRun run;
  Simulation sim(args, Simulation::Options{.log_ports = false});
  if (setup) setup(sim);
  deck::VirtualDeck deck;
  std::unique_ptr<deck::VcdWriter> writer;
  if (vcd) writer = std::make_unique<deck::VcdWriter>(*vcd, HeaderNow(), &deck);
  sim.core().SetFallbackDevice(writer ? static_cast<PortDevice*>(writer.get()) : &deck);
  RunNotes notes(run);
  run.exit_code = RunCorvane(sim.dos(), sim.pc(), err, notes);
  run.end = sim.now();
  if (writer) writer->Finish(run.end);
  deck.Finish(run.end);
  run.console = sim.console();
  CollectDeck(deck, run);
  return run;
}

}  // namespace corvane
