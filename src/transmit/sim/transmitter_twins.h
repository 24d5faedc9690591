// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

#include "platform/sim/simulation.h"
#include "transmit/pulse_transmitter.h"
#include "transmit/transmitters.h"

namespace corvane {

/// The simulation's opener of every row of the pulse kind: the twin of the transmitter of
/// `request` on `sim`, which plays each list exactly on the simulated clock as the row says the
/// device does (TransmitterRow::played), and hands the light to the simulation
/// (Simulation::EmitPulses); nullptr for the port, which is on the I/O bus. Throws RunTimeError
/// (kNoTransmitter) for a carrier the row's device cannot send (CarrierRefusal), as its sender
/// does, and as Simulation::FailTransmitterOpen tells. `sim` must outlive the twin.
std::unique_ptr<PulseTransmitter> OpenTransmitterTwin(Simulation& sim,
                                                      const TransmitterRequest& request);

/// Gives `sim`'s PC the twins as its transmitters (Pc::OpenTransmitter); a simulation without
/// them has none but the port.
void UseTransmitterTwins(Simulation& sim);

}  // namespace corvane
