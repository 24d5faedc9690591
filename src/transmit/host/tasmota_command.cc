// SPDX-License-Identifier: MIT
#include "transmit/host/tasmota_command.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace corvane {

// For example, 2400, 600, 1200, 600, 600 at 40000 Hz gives "IRsend 40000,+2400-600+1200bB": 600 is
// the second value, and its fourth place is a space, its fifth a pulse.
std::string TasmotaIrSend(std::span<const uint32_t> durations, uint16_t carrier_hz) {
  constexpr size_t kLetters = 26;
  std::string command = "IRsend " + std::to_string(carrier_hz) + ",";
  std::vector<uint32_t> values;  // the letters' values, in the order they first came
  for (size_t i = 0; i < durations.size(); ++i) {
    const bool pulse = i % 2 == 0;
    const auto known = std::find(values.begin(), values.end(), durations[i]);
    if (known != values.end()) {
      command += static_cast<char>((pulse ? 'A' : 'a') + (known - values.begin()));
      continue;
    }
    // Once the 26 letters are used up, a further new value is written out in full each time it
    // comes.
    if (values.size() < kLetters) values.push_back(durations[i]);
    command += pulse ? '+' : '-';
    command += std::to_string(durations[i]);
  }
  return command;
}

bool TasmotaAnswerSays(const std::string& answer, const std::string& member) {
  std::string flat;
  for (char c : answer) {
    if (!std::isspace(static_cast<unsigned char>(c))) {
      flat += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
  }
  // A plain substring search: spaces inside values are gone too, so "No protocol" has become
  // "noprotocol".
  return flat.find(member) != std::string::npos;
}

}  // namespace corvane
