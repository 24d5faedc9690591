// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <iostream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/file_store.h"
#include "platform/host/play_timing.h"
#include "platform/pc.h"
#include "platform/pc/pc_core.h"
#include "transmit/pulse_transmitter.h"
#include "transmit/transmitters.h"

namespace corvane {

class HostDos;
class HostPc;
class KeyboardTerminal;

/// The PC on Linux in real time, the twin of Simulation: the console and keyboard on
/// descriptors, waits and timer ticks on CLOCK_MONOTONIC, the parallel port that the caller
/// opened (ParallelPort) on the I/O bus, and the pulse transmitters of the table through the
/// opener it is given; while a transmitter with a clock of its own is open (a sound card), the
/// waits are its.
/// Whatever it takes (terminal settings, the signals, the tick thread) is put back when it ends,
/// also when a ProgramStop or RunTimeError unwinds past it.
class HostPlatform {
 public:
  /// The keyboard of a user's run: see KeyboardTerminal.
  static constexpr int kUsersTerminal = -2;

  struct Options {
    /// Keyboard: a terminal, a pipe, a file, -1 for none, or kUsersTerminal.
    int input_fd = kUsersTerminal;
    int output_fd = 1;  ///< console
    /// Takes the writes to the ports that are not the system's: the parallel port, or a
    /// recorder in tests; with none they go nowhere. It must outlive the platform, whose tick
    /// thread writes it until the platform is gone, and a port reached by raw I/O must have
    /// been opened on this thread before the platform is made (ParallelPort).
    PortDevice* port_device = nullptr;
    /// Where the program's files are opened; the disk when none. It must outlive the platform.
    FileStore* files = nullptr;
    /// Where the platform's own notices go (no real-time priority, late codes), one line each.
    std::ostream* notices = &std::cerr;
    /// false: the timer never ticks, as if it had failed (tests of the player's bound).
    bool timer_ticks = true;
    /// Takes every finished play with its tick lateness, for a benchmark.
    PlayTiming::Listener on_play;
    /// Opens the table's pulse transmitters for Pc::OpenTransmitter, their notices (a carrier
    /// it cannot set, a slow sound card) on `notices` (transmit/host's HostTransmitters). With
    /// none, the PC has no transmitter but the port.
    using TransmitterOpener = std::function<std::unique_ptr<PulseTransmitter>(
        const TransmitterRequest& request, std::ostream& notices)>;
    TransmitterOpener transmitters;
  };

  explicit HostPlatform(std::vector<std::string> args);
  HostPlatform(std::vector<std::string> args, Options options);
  ~HostPlatform();
  HostPlatform(const HostPlatform&) = delete;
  HostPlatform& operator=(const HostPlatform&) = delete;

  Dos& dos();
  Pc& pc();
  PcCore& core();

 private:
  // Destroyed in reverse: the console and keyboard first, then the tick thread, then the
  // keyboard's terminal.
  std::unique_ptr<KeyboardTerminal> terminal_;
  std::unique_ptr<HostPc> pc_;
  std::unique_ptr<HostDos> dos_;
};

}  // namespace corvane
