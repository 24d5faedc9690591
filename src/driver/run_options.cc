// SPDX-License-Identifier: MIT
#include "driver/run_options.h"

namespace corvane {

std::optional<TransmitterChoice> ParseTransmitterOption(std::string_view value,
                                                        std::string& error) {
  std::optional<TransmitterChoice> choice = ParseTransmitter(value);
  if (!choice) {
    error = TransmitterMistake(value);
  }
  return choice;
}

}  // namespace corvane
