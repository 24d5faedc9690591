// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "driver/settings.h"
#include "transmit/host/host_transmitters.h"
#include "transmit/host/parallel_ports.h"

namespace corvane {

/// What a real run opens on the program's thread before the preview is told and the host
/// platform starts, as the row of the settings' transmitter says (opened_first).
struct OpenedFirst {
  /// The parallel port, for the platform's I/O bus: its raw I/O permission belongs to this
  /// thread and the threads made after it, so the tick thread that writes it must come later.
  /// nullptr for another transmitter.
  std::unique_ptr<ParallelPort> port;
  /// A pulse transmitter that is opened here (the sound card), which the run's opening then gets
  /// itself (HostTransmitters::opened); nullptr when the run opens its own.
  std::shared_ptr<OpenedTransmitter> transmitter;
  /// Why what was to be opened here cannot be had, in a user's words; empty when it was opened
  /// or there was nothing to open. Nothing is to be sent then.
  std::string problem;
  /// How the preview says the codes go out: the transmitter opened here as it describes itself
  /// ("through the sound card hw:1 at 96 kHz"), one the run opens by its name ("through the
  /// infrared transmitter /dev/lirc0"); empty for the parallel port, the program's own.
  std::string how;
};

/// Opens what the transmitter of `settings` needs opened before the run: the parallel port at
/// PortLPT through `port_library`; with `pulses`, also a pulse transmitter whose row is opened
/// first, through `transmitters` with its notices on `notices` (corvane, whose preview names
/// the sound card's rate; corvane-web's page tells none, and its run opens the card itself).
OpenedFirst OpenFirst(const Settings& settings,
                      const std::function<std::unique_ptr<PortLibrary>()>& port_library,
                      const HostTransmitters& transmitters, std::ostream& notices, bool pulses);

}  // namespace corvane
