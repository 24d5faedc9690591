// SPDX-License-Identifier: MIT
#include "app/open_first.h"

#include "platform/program_exit.h"
#include "remote/transmitter.h"
#include "transmit/transmitters.h"

namespace corvane {

OpenedFirst OpenFirst(const Settings& settings,
                      const std::function<std::unique_ptr<PortLibrary>()>& port_library,
                      const HostTransmitters& transmitters, std::ostream& notices, bool pulses) {
  OpenedFirst first;
  const TransmitterChoice& choice = settings.Transmitter;
  const TransmitterRow& row = *choice.row;
  if (row.kind == TransmitterKind::kPort) {
    // The port library is asked for only on this path, so a run with another transmitter never
    // needs one.
    if (row.opened_first) {
      first.port = ParallelPort::Open(port_library(), settings.PortLPT, first.problem);
    }
    return first;
  }
  if (!row.opened_first || !pulses) {
    // Nothing is opened here that could describe itself, so the preview gets the name that the
    // settings' choice gives.
    first.how = "through " + TransmitterName(choice);
    return first;
  }
  try {
    first.transmitter = std::make_shared<OpenedTransmitter>(OpenedTransmitter{
        OpenHostTransmitter(TransmitterRequestOf(settings), notices, transmitters.sound_config)});
    first.how = first.transmitter->transmitter->Description();
  } catch (const RunTimeError& error) {
    // Only a RunTimeError becomes a problem to tell the user; another exception leaves the
    // function. The description stays empty when the opening fails.
    first.problem = error.message;
  }
  return first;
}

}  // namespace corvane
