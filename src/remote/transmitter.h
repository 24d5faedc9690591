// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <string>

#include "platform/dos.h"
#include "platform/pc.h"
#include "remote/code_output.h"
#include "remote/transmitter_settings.h"

namespace corvane {

/// The one place where the program's transmitter is chosen and built: from the settings and what
/// the platform offers, the CodeOutput every code of the run goes through. The Transmitter
/// setting chooses: "parport", the parallel port at PortLPT, played by the timed player on `pc`
/// (RemoteSender); or a kernel infrared transmitter, opened on `pc` with the IrCarrier setting,
/// which takes each code as one pulse list and times it itself (PulseSender). Either sends each
/// code after the command delay. `settings` is read while the run goes on (PortLPT at every
/// play, CommandDelay before every code), so it, `dos` and `pc` must outlive the transmitter.
/// Throws RunTimeError (kNoTransmitter), before anything is sent, when the infrared transmitter
/// cannot be had.
std::unique_ptr<CodeOutput> MakeTransmitter(Dos& dos, Pc& pc, const TransmitterSettings& settings);

/// The device of a Transmitter setting that names an infrared transmitter: "lirc" stands for
/// /dev/lirc0, anything else is the device's path.
std::string InfraredDevice(const TransmitterSettings& settings);

}  // namespace corvane
