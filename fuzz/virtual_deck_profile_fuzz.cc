// SPDX-License-Identifier: MIT
// The virtual deck's own reader of deck profiles on any text, against the program's reader,
// which shares nothing with it: it never fails but with a reason that names a line of the text,
// and every profile the program reads, the virtual deck reads too and plays as the same deck
// (its address, ways of typing, characters and what the others become, limits, press model and
// waits), so that a simulated run's deck is the one the program sends for.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "deck/deck_profile.h"
#include "driver/deck_profile.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const corvane::deck::DeckProfileRead read = corvane::deck::ReadDeckProfile(text);
  if (!read.profile) {
    FUZZ_CHECK(read.error.starts_with("line "));
    const long line = std::stol(read.error.substr(5));
    const long lines = static_cast<long>(std::count(text.begin(), text.end(), '\n')) + 1;
    FUZZ_CHECK(line >= 1 && line <= lines);
  }
  std::string error;
  const std::optional<corvane::DeckProfile> program = corvane::ParseDeckProfile(text, error);
  if (!program) return 0;
  FUZZ_CHECK(read.profile.has_value());
  const corvane::deck::DeckProfile& deck = *read.profile;
  FUZZ_CHECK(deck.address == program->Address);
  FUZZ_CHECK(deck.keyboard_codes == program->KeyboardCodes);
  FUZZ_CHECK(deck.character_keys == program->CharacterKeys);
  FUZZ_CHECK(deck.title_length == program->TitleLength);
  FUZZ_CHECK(deck.disc_length == program->DiscLength);
  FUZZ_CHECK(deck.frames_per_press == program->FramesPerPress);
  FUZZ_CHECK(deck.press_gap_units == program->PressGap);
  FUZZ_CHECK(deck.press_pause_ms == program->PressPause);
  FUZZ_CHECK(deck.stop_wait == program->StopWait && deck.track_wait == program->TrackWait);
  FUZZ_CHECK(deck.name_open_wait == program->NameOpenWait);
  FUZZ_CHECK(deck.name_close_wait == program->NameCloseWait);
  FUZZ_CHECK(deck.mode_wait == program->ModeWait);
  FUZZ_CHECK(deck.character_key_characters == program->CharacterKeyCharacters);
  // A keyboard code of any byte: the deck stores what the program types for it.
  const corvane::TypedCharacters typed = program->TypedByKeyboard();
  for (int ch = 0; ch < 256; ++ch) {
    FUZZ_CHECK(deck.KeyboardStores(static_cast<uint8_t>(ch)) == typed.For(static_cast<char>(ch)));
  }
  return 0;
}
