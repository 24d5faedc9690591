// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/title_hints.h"
#include "deck/deck_log.h"
#include "deck/deck_profile.h"
#include "deck/press_grouper.h"
#include "driver/run_observer.h"
#include "driver/run_options.h"
#include "driver/settings.h"
#include "platform/machine_time.h"
#include "platform/sim/simulation.h"

namespace corvane {

/// What one run of the program on the simulated PC left behind, with the virtual deck on the
/// parallel port.
struct SimRun {
  int exit_code = 0;
  /// The program's console output, byte for byte what it writes on a real run.
  std::string console;
  /// The settings as the program read them, for judging what it sent.
  Settings settings;
  /// The deck's profile the program sent by (the default deck when it read none).
  DeckProfile deck;
  /// The titles the program typed, each once its every code was sent: the text after the
  /// code-page transliteration and before any character the deck lacks is replaced. Key 0 is
  /// the disc; a track typed twice keeps its last title, as the deck does.
  std::map<int, std::string> typed_titles;
  /// How the titles file was read, its lines and the titles sent, for the hints.
  TitlesNotes titles_notes;
  /// Simulated time from the start of the run to its end.
  MachineTime end = 0;
  /// Every title the program sent, in the order sent: its track and the simulated time at which
  /// its last code and wait were done. The schedule of a real run of the same files.
  struct SentTitle {
    int track;
    MachineTime end;
  };
  /// Kept, like the console, only when the console is kept (RunOnVirtualDeck without `console`):
  /// a streamed run holds nothing that grows with the titles file.
  std::vector<SentTitle> sent_titles;
  std::optional<std::string> disc_title;
  std::map<int, std::string> track_titles;
  /// How the program ended the run.
  RunEnd::How how = RunEnd::How::kDone;
  /// Every press the deck counted.
  int64_t press_count = 0;
  /// Every press, in the order made; kept, like the console, only when the console is kept.
  std::vector<deck::KeyPress> presses;
  /// The presses that took the frames of more than one code, at most kKeptPresses of them.
  std::vector<deck::KeyPress> merged_presses;
  /// The first warnings of the deck itself (deck::DeckLog::kKept).
  std::vector<deck::DeckWarning> deck_warnings;
  /// Merged presses and deck warnings beyond those kept, which are only counted: a run of any
  /// length holds a report bounded by the disc.
  int64_t warnings_dropped = 0;
  /// The titles the line may have left wrong on the deck, as the run ended with them.
  std::vector<TitleToCheck> titles_to_check;
};

/// Something that watches the parallel port in front of the virtual deck (corvane-sim's waveform
/// writer): every write the program makes reaches it first and is passed on to the deck.
class PortWatch {
 public:
  virtual ~PortWatch() = default;
  /// The device the port's writes go to, which passes each on to `deck`; called once, before
  /// the run starts.
  virtual PortDevice& Attach(PortDevice& deck) = 0;
  /// The settings the program read, before its first code.
  virtual void OnSettings(const Settings&) {}
  /// The run ended at `end`.
  virtual void Finish(MachineTime end) = 0;
};

/// Several watches in front of the deck, the first nearest the program: each write passes
/// through them all in turn.
class PortWatches final : public PortWatch {
 public:
  void Add(PortWatch& watch) { watches_.push_back(&watch); }
  bool empty() const { return watches_.empty(); }

  PortDevice& Attach(PortDevice& deck) override;
  void OnSettings(const Settings& settings) override;
  void Finish(MachineTime end) override;

 private:
  std::vector<PortWatch*> watches_;
};

/// Gives a simulation the files it needs beside the disk (tests and benchmarks keep them in
/// memory); called for every simulation the run makes.
using SimSetup = std::function<void(Simulation&)>;

/// The simulated run finds the settings where a real run would: the variables of this process
/// that name the user's config folder are passed on.
void PassConfigFolder(Simulation& sim);

/// The frames of one code: a press of more frames took several codes.
inline constexpr int kFramesPerCode = 3;
/// The number of merged presses a SimRun keeps.
inline constexpr size_t kKeptPresses = 100;

/// Runs the program exactly as corvane does with `args`, on simulated time without port logging,
/// with no key pressed and the virtual deck on whatever port the program writes to, and in front
/// of the infrared transmitter when the settings choose one. A run-time
/// error goes to `err` as corvane writes it. With `watch` set, it sees every port write before the
/// deck does. `options` change the run as corvane's options do.
/// With `console` set, the program's console goes there as the run goes and SimRun::console stays
/// empty; the run then holds memory bounded by the disc, whatever the length of the titles file.
/// With `options.tracks` too, the console is held until the titles they name are found (the
/// banner and the settings' messages), so that a usage error writes nothing there.
/// With `observer` set, it is told the run as corvane's observers are (corvane-web's progress
/// and end report). The virtual deck plays `truth` when it is given; otherwise the deck profile
/// the program reads (--deck, Deck=), which it reads with its own reader, or the deck the DOS
/// program was written for when the program reads none. A profile it cannot read leaves it the
/// default deck, with a warning.
SimRun RunOnVirtualDeck(const std::vector<std::string>& args, std::ostream& err,
                        PortWatch* watch = nullptr, const SimSetup& setup = {},
                        const RunOptions& options = {}, std::ostream* console = nullptr,
                        RunObserver* observer = nullptr, const deck::DeckProfile* truth = nullptr);

}  // namespace corvane
