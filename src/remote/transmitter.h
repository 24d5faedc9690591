// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

#include "platform/dos.h"
#include "platform/pc.h"
#include "remote/code_output.h"
#include "remote/transmitter_settings.h"

namespace corvane {

/// The one place where the program's transmitter is chosen and built: from the settings and what
/// the platform offers, the CodeOutput every code of the run goes through. Today that is the
/// parallel port at PortLPT, played by the timed player on `pc`, each code after the command
/// delay (RemoteSender). `settings` is read while the run goes on (PortLPT at every play,
/// CommandDelay before every code), so it, `dos` and `pc` must outlive the transmitter.
std::unique_ptr<CodeOutput> MakeTransmitter(Dos& dos, Pc& pc, const TransmitterSettings& settings);

}  // namespace corvane
