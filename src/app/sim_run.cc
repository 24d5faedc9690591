// SPDX-License-Identifier: MIT
#include "app/sim_run.h"

#include <cstdlib>
#include <optional>
#include <streambuf>
#include <string>

#include "deck/virtual_deck.h"
#include "driver/program.h"
#include "transmit/sim/transmitter_twins.h"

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
  void OnDeck(const DeckProfile& deck) override { run_.deck = deck; }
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

/// The console of a run that may yet end in a usage error (--tracks naming a track the titles file
/// has none of): what the run writes is held until its first title starts or it ends otherwise,
/// and a usage error drops it, so that nothing reaches the console before one, as with corvane.
class HeldConsole final : public RunObserver, private std::streambuf {
 public:
  explicit HeldConsole(std::ostream& console) : console_(console), stream_(this) {}

  /// The stream the run writes its console to.
  std::ostream& stream() { return stream_; }

  void OnTitleStart(const RunTitle&) override { Release(); }
  void OnRunEnd(const RunEnd& end) override {
    if (end.how != RunEnd::How::kUsageError) Release();
  }

 private:
  void Release() {
    if (!holding_) return;
    holding_ = false;
    console_.write(held_.data(), static_cast<std::streamsize>(held_.size()));
    held_.clear();
  }
  std::streamsize xsputn(const char* text, std::streamsize size) override {
    if (holding_) {
      held_.append(text, static_cast<size_t>(size));
    } else {
      console_.write(text, size);
    }
    return size;
  }
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char byte = traits_type::to_char_type(c);
    xsputn(&byte, 1);
    return c;
  }

  std::ostream& console_;
  std::ostream stream_;
  bool holding_ = true;
  std::string held_;
};

/// Makes the virtual deck play the profile the program read, read again with the deck's own
/// reader from the same file.
class DeckFollower final : public RunObserver {
 public:
  DeckFollower(Simulation& sim, deck::VirtualDeck& deck, SimRun& run)
      : sim_(sim), deck_(deck), run_(run) {}
  void OnDeck(const DeckProfile& profile) override {
    if (profile.File.empty()) return;
    std::string text;
    if (const std::unique_ptr<TextFile> file = sim_.dos().OpenText(profile.File)) {
      while (!file->Eof()) text += file->ReadLine() + "\n";
    }
    const deck::DeckProfileRead read = deck::ReadDeckProfile(text);
    if (read.profile) return deck_.Play(*read.profile);
    run_.deck_warnings.push_back({sim_.now(), "the virtual deck cannot read " + profile.File +
                                                  " (" + read.error +
                                                  ") and plays the default deck"});
  }

 private:
  Simulation& sim_;
  deck::VirtualDeck& deck_;
  SimRun& run_;
};

void CollectDeck(const deck::VirtualDeck& deck, SimRun& run) {
  run.disc_title = deck.disc_title();
  run.track_titles = deck.track_titles();
  run.press_count = deck.press_count();
  run.deck_warnings.insert(run.deck_warnings.end(), deck.warnings().begin(), deck.warnings().end());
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
                        const SimSetup& setup, const RunOptions& options, std::ostream* console,
                        RunObserver* observer, const deck::DeckProfile* truth) {
  SimRun run;
  std::optional<HeldConsole> held;
  if (console && options.tracks) held.emplace(*console);
  Simulation sim(args, Simulation::Options{.log_ports = false,
                                           .log_waits = false,
                                           .console = held ? &held->stream() : console});
  UseTransmitterTwins(sim);
  if (setup) setup(sim);
  PressNotes presses(run, console == nullptr);
  deck::VirtualDeck deck(&presses, truth ? *truth : deck::DeckProfile{});
  PortDevice& input = watch ? watch->Attach(deck) : deck;
  sim.core().SetFallbackDevice(&input);
  sim.SetInfraredReceiver(&input);
  RunNotes notes(run, sim, console == nullptr, watch);
  TitlesNotesTaker titles_notes(run.titles_notes);
  RunObservers observers{&notes, &titles_notes};
  DeckFollower follower(sim, deck, run);
  if (!truth) observers.Add(follower);
  if (held) observers.Add(*held);
  if (observer) observers.Add(*observer);
  run.exit_code = RunCorvane(sim.dos(), sim.pc(), err, observers, options);
  run.end = sim.now();
  if (watch) watch->Finish(run.end);
  deck.Finish(run.end);
  run.console = sim.console();
  CollectDeck(deck, run);
  return run;
}

}  // namespace corvane
