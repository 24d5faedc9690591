// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <ostream>
#include <string>

#include "transmit/pulse_transmitter.h"
#include "transmit/transmitters.h"

namespace corvane {

/// A pulse transmitter opened ahead of the run (the table's opened_first), kept until the run
/// opens its transmitter and gets this one.
struct OpenedTransmitter {
  std::unique_ptr<PulseTransmitter> transmitter;
};

/// The host's openers of the pulse transmitters, one for each row of that kind: the transmitter
/// of `request`, ready to send, with its notices (a carrier it cannot set, a slow sound card) on
/// `notices`; nullptr for a row that is not opened here (the parallel port is on the I/O bus,
/// given to the platform). A sound card is looked up in ALSA's configuration, or in
/// `sound_config` when that is given (ALSA configuration text, for tests). Throws RunTimeError
/// (kNoTransmitter) as the opener does when the device cannot be had.
std::unique_ptr<PulseTransmitter> OpenHostTransmitter(const TransmitterRequest& request,
                                                      std::ostream& notices,
                                                      const std::string& sound_config = {});

/// The host's openers as the host platform takes them (HostPlatform::Options::transmitters):
/// OpenHostTransmitter, in `sound_config` when given; but while `opened` holds a transmitter
/// opened ahead of the run for the run's own choice, the run's opening gets that one itself.
struct HostTransmitters {
  std::string sound_config;
  std::shared_ptr<OpenedTransmitter> opened = nullptr;

  std::unique_ptr<PulseTransmitter> operator()(const TransmitterRequest& request,
                                               std::ostream& notices) const;
};

}  // namespace corvane
