// SPDX-License-Identifier: MIT
#include "app/sim_run.h"

#include <cstdlib>

#include "deck/virtual_deck.h"
#include "driver/program.h"

namespace corvane {
namespace {

/// What the program tells of the run that the report needs: the settings it read (the defaults
/// when it read none) and the titles it typed.
class RunNotes final : public RunObserver {
 public:
  /// `schedule`: whether to keep every title's end in SimRun::sent_titles.
  RunNotes(SimRun& run, const Simulation& sim, bool schedule, PortWatch* watch)
      : run_(run), sim_(sim), schedule_(schedule), watch_(watch) {}
  void OnSettings(const Settings& settings) override {
    run_.settings = settings;
    if (watch_) watch_->OnSettings(settings);
  }
  void OnTitleEnd(const RunTitle& title) override {
    run_.typed_titles[title.track] = std::string(title.text);
    if (schedule_) run_.sent_titles.push_back({title.track, sim_.now()});
  }
  void OnRunEnd(const RunEnd& end) override {
    run_.how = end.how;
    run_.titles_to_check = end.titles_to_check;
  }

 private:
  SimRun& run_;
  const Simulation& sim_;
  bool schedule_;
  PortWatch* watch_;
};

/// Keeps the deck's presses: every one when `keep_all`, and the merged ones the report warns of.
class PressNotes final : public deck::PressSink {
 public:
  PressNotes(SimRun& run, bool keep_all) : run_(run), keep_all_(keep_all) {}
  void OnPress(const deck::KeyPress& press) override {
    if (keep_all_) run_.presses.push_back(press);
    if (press.frames <= kFramesPerCode) return;
    if (run_.merged_presses.size() < kKeptPresses) {
      run_.merged_presses.push_back(press);
    } else {
      ++run_.warnings_dropped;
    }
  }

 private:
  SimRun& run_;
  bool keep_all_;
};

void CollectDeck(const deck::VirtualDeck& deck, SimRun& run) {
  run.disc_title = deck.disc_title();
  run.track_titles = deck.track_titles();
  run.press_count = deck.press_count();
  run.deck_warnings = deck.warnings();
  run.warnings_dropped += deck.warnings_dropped();
}

}  // namespace

PortDevice& PortWatches::Attach(PortDevice& deck) {
  PortDevice* next = &deck;
  for (auto it = watches_.rbegin(); it != watches_.rend(); ++it) next = &(*it)->Attach(*next);
  return *next;
}

void PortWatches::OnSettings(const Settings& settings) {
  for (PortWatch* watch : watches_) watch->OnSettings(settings);
}

void PortWatches::Finish(MachineTime end) {
  for (PortWatch* watch : watches_) watch->Finish(end);
}

void PassConfigFolder(Simulation& sim) {
  for (const char* name : {"XDG_CONFIG_HOME", "HOME"}) {
    if (const char* value = std::getenv(name)) sim.SetEnv(name, value);
  }
}

SimRun RunOnVirtualDeck(const std::vector<std::string>& args, std::ostream& err, PortWatch* watch,
                        const SimSetup& setup, const RunOptions& options, std::ostream* console) {
  SimRun run;
  Simulation sim(args,
                 Simulation::Options{.log_ports = false, .log_waits = false, .console = console});
  if (setup) setup(sim);
  PressNotes presses(run, console == nullptr);
  deck::VirtualDeck deck(&presses);
  PortDevice& input = watch ? watch->Attach(deck) : deck;
  sim.core().SetFallbackDevice(&input);
  sim.SetInfraredReceiver(&input);
  RunNotes notes(run, sim, console == nullptr, watch);
  TitlesNotesTaker titles_notes(run.titles_notes);
  RunObservers observers{&notes, &titles_notes};
  run.exit_code = RunCorvane(sim.dos(), sim.pc(), err, observers, options);
  run.end = sim.now();
  if (watch) watch->Finish(run.end);
  deck.Finish(run.end);
  run.console = sim.console();
  CollectDeck(deck, run);
  return run;
}

}  // namespace corvane
