#include "app/sim_run.h"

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
  RunNotes(SimRun& run, const Simulation& sim) : run_(run), sim_(sim) {}
  void OnSettings(const Settings& settings) override { run_.settings = settings; }
  void OnTitleEnd(const RunTitle& title) override {
    run_.typed_titles[title.track] = std::string(title.text);
    run_.sent_titles.push_back({title.track, sim_.now()});
  }
  void OnRunEnd(const RunEnd& end) override { run_.titles_to_check = end.titles_to_check; }

 private:
  SimRun& run_;
  const Simulation& sim_;
};

void CollectDeck(const deck::VirtualDeck& deck, SimRun& run) {
  run.disc_title = deck.disc_title();
  run.track_titles = deck.track_titles();
  run.presses = deck.presses();
  run.deck_warnings = deck.warnings();
}

}  // namespace

SimRun RunOnVirtualDeck(const std::vector<std::string>& args, std::ostream& err, std::ostream* vcd,
                        const SimSetup& setup, const RunOptions& options) {
  SimRun run;
  Simulation sim(args, Simulation::Options{.log_ports = false});
  if (setup) setup(sim);
  deck::VirtualDeck deck;
  std::unique_ptr<deck::VcdWriter> writer;
  if (vcd) writer = std::make_unique<deck::VcdWriter>(*vcd, &deck);
  PortDevice* input = writer ? static_cast<PortDevice*>(writer.get()) : &deck;
  sim.core().SetFallbackDevice(input);
  sim.SetInfraredReceiver(input);
  RunNotes notes(run, sim);
  TitlesNotesTaker titles_notes(run.titles_notes);
  RunObservers observers{&notes, &titles_notes};
  run.exit_code = RunCorvane(sim.dos(), sim.pc(), err, observers, options);
  run.end = sim.now();
  if (writer) writer->Finish(run.end);
  deck.Finish(run.end);
  run.console = sim.console();
  CollectDeck(deck, run);
  return run;
}

}  // namespace corvane
