// SPDX-License-Identifier: MIT
#include "app/sim_calibration.h"

#include "deck/virtual_deck.h"
#include "driver/calibration.h"
#include "driver/program.h"

namespace corvane {
namespace {

/// The calibration could not read the display: its answer was judged impossible.
struct Unreadable {
  std::string why;
};

/// Answers as a user who reads the virtual deck's display and types exactly what it shows.
class DisplayAnswerer final : public CalibrationAnswerer {
 public:
  DisplayAnswerer(Simulation& sim, deck::VirtualDeck& deck, std::ostream& dialogue)
      : sim_(sim), deck_(deck), dialogue_(dialogue) {}

  void Tell(const std::string& text) override { dialogue_ << text << "\n"; }
  std::optional<std::string> Ask(const CalibrationQuestion& question,
                                 const std::string& again) override {
    if (!again.empty()) throw Unreadable{"the display showed '" + last_ + "': " + again};
    dialogue_ << "\n" << question.step << "\n" << question.ask << "\n";
    for (const std::string& form : question.forms) dialogue_ << "  " << form << "\n";
    switch (question.kind) {
      case CalibrationQuestion::Kind::kTrack:
        last_ = "1";
        break;
      case CalibrationQuestion::Kind::kStopped:
        last_.clear();
        break;
      case CalibrationQuestion::Kind::kDisplay:
        deck_.Settle(sim_.now());
        last_ = deck_.display();
        break;
    }
    dialogue_ << "> " << last_ << "\n";
    return last_;
  }
  bool StopAsked() override { return false; }
  void Found(const std::string& profile) override { profile_ = profile; }

  const std::optional<std::string>& profile() const { return profile_; }

 private:
  Simulation& sim_;
  deck::VirtualDeck& deck_;
  std::ostream& dialogue_;
  std::string last_;
  std::optional<std::string> profile_;
};

/// Keeps the settings the program read.
class SettingsNote final : public RunObserver {
 public:
  explicit SettingsNote(Settings& settings) : settings_(settings) {}
  void OnSettings(const Settings& settings) override { settings_ = settings; }

 private:
  Settings& settings_;
};

/// Takes the deck's presses and keeps none: a calibration sends thousands of codes.
class NoPresses final : public deck::PressSink {
 public:
  void OnPress(const deck::KeyPress&) override {}
};

}  // namespace

SimCalibration CalibrateOnVirtualDeck(const deck::DeckProfile& truth, std::ostream& dialogue,
                                      std::ostream& err, const SimSetup& setup,
                                      const RunOptions& run) {
  Simulation sim({}, Simulation::Options{.log_ports = false, .log_waits = false});
  if (setup) setup(sim);
  NoPresses presses;
  deck::VirtualDeck deck(&presses, truth);
  sim.core().SetFallbackDevice(&deck);
  sim.SetInfraredReceiver(&deck);
  DisplayAnswerer answerer(sim, deck, dialogue);
  RunOptions options = run;
  options.calibrate = &answerer;
  SimCalibration result;
  SettingsNote settings(result.settings);
  try {
    result.exit_code = RunCorvane(sim.dos(), sim.pc(), err, settings, options);
  } catch (const Unreadable& unreadable) {
    result.exit_code = 1;
    result.unreadable = unreadable.why;
    return result;
  }
  result.profile = answerer.profile();
  return result;
}

}  // namespace corvane
