// SPDX-License-Identifier: MIT
// ParseDeckProfile on any text: it never fails but with a reason that names a line of the text
// or the whole profile, and every profile it reads comes back unchanged from the text
// DeckProfileText writes of it.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "driver/deck_profile.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  const std::optional<corvane::DeckProfile> profile = corvane::ParseDeckProfile(text, error);
  if (!profile) {
    FUZZ_CHECK(!error.empty());
    if (error.starts_with("line ")) {
      const long line = std::stol(error.substr(5));
      const long lines = static_cast<long>(std::count(text.begin(), text.end(), '\n')) + 1;
      FUZZ_CHECK(line >= 1 && line <= lines);
    } else {
      FUZZ_CHECK(error.starts_with("no Description") || error.starts_with("KeyboardCodes and"));
    }
    return 0;
  }
  FUZZ_CHECK(profile->FramesPerPress >= 1 && profile->FramesPerPress <= 5);
  FUZZ_CHECK(profile->TitleLength >= 1 && profile->Address <= 31);
  FUZZ_CHECK(profile->KeyboardCodes || profile->CharacterKeys);
  std::string again_error;
  const std::optional<corvane::DeckProfile> again =
      corvane::ParseDeckProfile(corvane::DeckProfileText(*profile), again_error);
  FUZZ_CHECK(again && *again == *profile);
  return 0;
}
