// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "cli/command_line.h"
#include "driver/run_options.h"
#include "transmit/transmitters.h"

namespace corvane {

/// The options of the programs that send, written once, each with a value strict about being
/// there (a forgotten value is not taken from the option after it): --tracks LIST,
/// --transmitter DEVICE and --print-settings, into the run's options. corvane and corvane-sim
/// take the group whole.
OptionGroup<RunOptions> SendingOptions();

/// --transmitter DEVICE for a program's record `Options`: the value read by the one call that
/// reads every --transmitter (the Transmitter setting's rules), and a good one given to `keep`
/// with the text as typed (the command that sends again repeats it). corvane-web, whose
/// --transmitter offers one more choice to the page, takes this row with what it keeps.
template <typename Options>
OptionRow<Options> TransmitterOption(std::string help,
                                     std::function<void(Options&, TypedTransmitter)> keep) {
  return {StrictlyValued("transmitter", "DEVICE", std::move(help)),
          [keep = std::move(keep)](Options& options, const char* value, std::string& wrong) {
            std::optional<TypedTransmitter> transmitter = ParseTransmitterOption(value, wrong);
            if (transmitter) keep(options, std::move(*transmitter));
          }};
}

}  // namespace corvane
