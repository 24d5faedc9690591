// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

#include "platform/dos.h"
#include "platform/pc.h"
#include "remote/code_output.h"
#include "remote/transmitter_settings.h"

namespace corvane {

/// The one place where the program's transmitter is built: from the settings and what the
/// platform offers, the CodeOutput every code of the run goes through. The Transmitter setting
/// chooses a row of the transmitter table, whose kind decides: the parallel port at PortLPT,
/// played by the timed player on `pc` (RemoteSender); or a transmitter that takes each code as
/// one pulse list and times it itself, opened on `pc` with the IrCarrier setting (PulseSender).
/// Either sends each code after the command delay. `settings` is read while the run goes on
/// (PortLPT at every play, CommandDelay before every code), so it, `dos` and `pc` must outlive
/// the transmitter. Throws RunTimeError (kNoTransmitter), before anything is sent, when the
/// transmitter cannot be had.
std::unique_ptr<CodeOutput> MakeTransmitter(Dos& dos, Pc& pc, const TransmitterSettings& settings);

/// How the codes of `settings` go out, for the preview and --print-settings: the transmitter as
/// messages name it ("the Broadlink device at 192.168.1.5", "the infrared transmitter
/// /dev/lirc0"), and for one found on the network where it is looked for ("the Broadlink device
/// that answers at 255.255.255.255"). Empty for the parallel port, whose address is PortLPT.
std::string TransmitterDescription(const TransmitterSettings& settings);

/// What the transmitter of `settings` is opened with: its choice and the settings its opening
/// reads, the one request of a run.
TransmitterRequest TransmitterRequestOf(const TransmitterSettings& settings);

}  // namespace corvane
