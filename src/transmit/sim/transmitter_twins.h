// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

#include "platform/sim/simulation.h"
#include "transmit/pulse_transmitter.h"
#include "transmit/transmitters.h"

namespace corvane {

/// The simulation's openers, one for each row of the pulse kind: the twin of the transmitter of
/// `request` on `sim`, which times each list exactly on the simulated clock, as the device does
/// on its own (on the device's grid of time where it has one), and hands the light to the
/// simulation (Simulation::EmitPulses); nullptr for a row that is not opened (the parallel port
/// is on the I/O bus). Throws RunTimeError (kNoTransmitter) as the device's opener does for a
/// carrier it cannot send, and as Simulation::FailTransmitterOpen tells. `sim` must outlive the
/// twin.
std::unique_ptr<PulseTransmitter> OpenTransmitterTwin(Simulation& sim,
                                                      const TransmitterRequest& request);

/// Gives `sim`'s PC the twins as its transmitters (Pc::OpenTransmitter); a simulation without
/// them has none but the port.
void UseTransmitterTwins(Simulation& sim);

}  // namespace corvane
