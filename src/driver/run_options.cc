// SPDX-License-Identifier: MIT
#include "driver/run_options.h"

namespace corvane {

std::optional<TypedTransmitter> ParseTransmitterOption(std::string_view value, std::string& error) {
  std::optional<TransmitterChoice> choice = ParseTransmitter(value);
  if (!choice) {
    error = TransmitterMistake(value);
    return std::nullopt;
  }
  return TypedTransmitter{std::move(*choice), std::string(value)};
}

}  // namespace corvane
