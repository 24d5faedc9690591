// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <ostream>

#include "platform/pulse_transmitter.h"
#include "platform/transmitters.h"

namespace corvane {

/// The host's openers of the pulse transmitters, one for each row of that kind: the transmitter
/// of `request`, ready to send, with its notices (a carrier it cannot set) on `notices`; nullptr
/// for a row that is not opened here (the parallel port is on the I/O bus, given to the platform).
/// Throws RunTimeError (kNoTransmitter) as the opener does when the device cannot be had.
std::unique_ptr<PulseTransmitter> OpenHostTransmitter(const TransmitterRequest& request,
                                                      std::ostream& notices);

}  // namespace corvane
