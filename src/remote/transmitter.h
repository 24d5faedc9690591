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
/// transmitter cannot be had (or the setting names none).
std::unique_ptr<CodeOutput> MakeTransmitter(Dos& dos, Pc& pc, const TransmitterSettings& settings);

}  // namespace corvane
