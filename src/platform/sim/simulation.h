// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/file_store.h"
#include "platform/pc/pc_core.h"

namespace corvane {

/// One port write as the simulated bus saw it.
struct PortWrite {
  MachineTime time;
  uint16_t port;
  uint8_t value;

  friend bool operator==(const PortWrite&, const PortWrite&) = default;
};

/// One pulse list as the simulated infrared transmitter sent it: when its first pulse began, the
/// device and carrier it was opened with, and the durations in microseconds.
struct Transmission {
  MachineTime start;
  std::string device;
  uint16_t carrier;
  std::vector<uint32_t> durations;

  friend bool operator==(const Transmission&, const Transmission&) = default;
};

/// A simulated PC: a clock that moves only when the program waits or halts, the timer's ticks at
/// their exact times, every port write recorded with its time, the console captured, keys and
/// Ctrl-Break scripted at chosen times, files read from memory (or through a FileStore given).
/// Nothing is shared between two simulations.
class Simulation {
 public:
  struct Options {
    /// Record every port write in port_log() and every pulse list in transmissions();
    /// corvane-sim turns it off for speed.
    bool log_ports = true;
    /// Record every wait in waits(); corvane-sim turns it off, so that a long run holds none.
    bool log_waits = true;
    /// When set, the console goes to this stream as it is written and is not kept, so that a
    /// long run holds no more of it than the stream's buffer; console() then stays empty.
    std::ostream* console = nullptr;
    /// The console is taken for a terminal (see Dos::Write): corvane-sim's, when it is one.
    bool console_is_terminal = false;
  };

  explicit Simulation(std::vector<std::string> args = {});
  Simulation(std::vector<std::string> args, Options options);
  ~Simulation();
  Simulation(const Simulation&) = delete;
  Simulation& operator=(const Simulation&) = delete;

  Dos& dos();
  Pc& pc();
  PcCore& core();

  MachineTime now() const { return now_; }
  /// Moves the clock to `t`, delivering every tick on the way. Used by the waits and by tests.
  void AdvanceTo(MachineTime t);

  /// `key` becomes a waiting key when the clock reaches `at`.
  void ScriptKey(MachineTime at, uint8_t key);
  /// Told the time the clock is about to move to, each time it moves on, before what is due then
  /// happens: a caller that shows a run as it goes (corvane-web's simulated deck) holds the
  /// clock back there to the pace of a real deck, and may script keys, breaks and terminations
  /// for the time it has reached. Without one the clock moves at once.
  using Pace = std::function<void(MachineTime to)>;
  void SetPace(Pace pace) { pace_ = std::move(pace); }

  /// Ctrl-Break is noted when the clock reaches `at`.
  void ScriptBreak(MachineTime at);
  /// The termination signal `signal_number` (SIGTERM, ...) is noted when the clock reaches `at`;
  /// a wait in progress then ends there. Of several noted before the program looks, the first
  /// counts.
  void ScriptTermination(MachineTime at, int signal_number);
  /// The interval timer stops ticking from `at` on (a failed timer, for the player's bound).
  void StopTimerAt(MachineTime at);
  /// The machine stalls for `length` from `at`, as a virtual machine's host stalls it: a tick due
  /// meanwhile is handled when the stall ends, and the ticks between merge into it, as they do
  /// on the host's tick thread.
  void ScriptStall(MachineTime at, MachineTime length);
  /// The same at a code: the `sample`-th tick handled in the `code`-th play of the run (1 for the
  /// first of each; a play is the timer at a period below 5 ms, from its setting to the next)
  /// comes `length` late. The handler of that tick writes the play's sample `sample`, counting from
  /// 1, whatever stalls came before it.
  void ScriptStallInPlay(int code, int sample, MachineTime length);

  /// A file that exists only in memory; opening `name` reads it instead of the disk. With
  /// `fail_after` set, a read from that offset on fails.
  void AddFile(const std::string& name, std::string bytes, long fail_after = -1);
  /// Files not held in memory are opened, and the current directory listed, through `files`
  /// (the host's DiskFiles for a run on real files), which must outlive the simulation. Without
  /// it the simulation has only the files in memory.
  void ReadFilesFrom(FileStore* files) { files_ = files; }

  /// The environment variable `name` has `value` for the program; none is set otherwise.
  void SetEnv(const std::string& name, std::string value) { env_[name] = std::move(value); }

  /// Takes the console for a terminal from now on, or not (Options::console_is_terminal).
  void SetConsoleIsTerminal(bool terminal) { options_.console_is_terminal = terminal; }
  /// Everything written to the console, unless Options::console takes it.
  const std::string& console() const { return console_; }
  const std::vector<PortWrite>& port_log() const { return port_log_; }
  void AttachDevice(uint16_t port, PortDevice* device);
  /// The light of the simulated pulse transmitters, the twins of the table's (transmit/sim's,
  /// which a caller gives the PC's opener): each pulse list takes its exact time on the clock
  /// and goes to `receiver` as levels, 0xFF from the start of each pulse and 0x00 from its end,
  /// written to kInfraredPort, as the port's levels go to its devices.
  static constexpr uint16_t kInfraredPort = 0xFFFF;
  void SetInfraredReceiver(PortDevice* receiver);
  const std::vector<Transmission>& transmissions() const { return transmissions_; }
  /// Opening a transmitter fails from now on, for `cause` ("no such file or directory").
  void FailTransmitterOpen(std::string cause);
  /// The transmitter refuses every pulse list from the `index`-th of the run on (counted from 0).
  void RefuseTransmissionsFrom(size_t index);

  /// For the twins: why opening a transmitter fails (FailTransmitterOpen); empty when it opens.
  const std::string& transmitter_open_failure() const { return transmitter_open_failure_; }
  /// For the twins: counts a pulse list given to a transmitter; false for one that is refused
  /// (RefuseTransmissionsFrom).
  bool TakeList() { return sent_lists_++ < refuse_from_; }
  /// For the twins: plays `durations` (pulse, space, ..., pulse, in microseconds) from now as
  /// the light of the transmitter of `device` at `carrier` Hz, recorded in transmissions() when
  /// the ports are logged, and moves the clock on to `space_after` µs past the last pulse.
  void EmitPulses(const std::string& device, uint16_t carrier, std::span<const uint32_t> durations,
                  uint32_t space_after);

  /// Milliseconds waited through Dos::Delay, one entry per wait, with the time it began.
  struct Wait {
    MachineTime start;
    uint16_t ms;
  };
  const std::vector<Wait>& waits() const { return waits_; }

 private:
  class SimDos;
  class SimPc;
  class Recorder;
  friend class SimDos;
  friend class SimPc;

  void MoveScriptedEvents();
  /// `end`, or the earlier time at which a scripted termination or Ctrl-Break cuts a wait short.
  MachineTime WaitEnd(MachineTime end) const;
  bool Halt(std::chrono::milliseconds limit);
  /// Handles the tick due at `tick`, late when a stall covers it.
  void DeliverTick(MachineTime tick);
  /// Gives the stalls scripted for a play that just began their time.
  void FollowPlays();

  struct Stall {
    int play;  ///< 0: `at` is a time; otherwise the play and its tick `at`
    MachineTime at;
    MachineTime length;
  };

  Options options_;
  Pace pace_;
  MachineTime now_ = 0;
  MachineTime timer_stop_ = -1;
  std::vector<Stall> stalls_;
  int plays_ = 0;
  bool in_play_ = false;
  int play_ticks_ = 0;
  uint64_t timer_generation_ = 0;
  std::string console_;
  std::vector<PortWrite> port_log_;
  std::vector<Wait> waits_;
  std::multimap<MachineTime, uint8_t> scripted_keys_;
  std::vector<MachineTime> scripted_breaks_;
  std::deque<uint8_t> keys_;
  int breaks_pending_ = 0;
  std::multimap<MachineTime, int> scripted_terminations_;
  int termination_pending_ = 0;
  std::map<std::string, std::pair<std::string, long>> memory_files_;
  FileStore* files_ = nullptr;
  std::map<std::string, std::string> env_;
  std::vector<Transmission> transmissions_;
  PortDevice* infrared_receiver_ = nullptr;
  std::string transmitter_open_failure_;
  size_t sent_lists_ = 0;
  size_t refuse_from_ = SIZE_MAX;
  std::unique_ptr<Recorder> recorder_;
  std::unique_ptr<SimPc> pc_;
  std::unique_ptr<SimDos> dos_;
};

/// Machine time for a number of milliseconds.
constexpr MachineTime Ms(int64_t ms) {
  return ms * kUnitsPerMillisecond;
}

}  // namespace corvane
