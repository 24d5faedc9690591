// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

#include "driver/run_options.h"

namespace corvane::test {

/// --transmitter `value`, a good one, as the option reads it into a run's options.
inline TypedTransmitter OptionTransmitter(std::string_view value) {
  std::string error;
  return ParseTransmitterOption(value, error).value();
}

}  // namespace corvane::test
