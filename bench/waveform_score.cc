// SPDX-License-Identifier: MIT
#include "waveform_score.h"

#include "deck/virtual_deck.h"

namespace corvane::bench {

namespace {

constexpr uint16_t kPort = 0x378;
/// A press that the deck missed or mangled is skipped over, up to this many codes.
constexpr size_t kResyncWindow = 4;

unsigned BitsValue(const std::string& bits, size_t count) {
  unsigned value = 0;
  for (size_t k = 0; k < count; ++k) value |= (bits[k] == '1' ? 1u : 0u) << k;
  return value;
}

/// The key a deck should hear for `bits`: 12 bits carry a command, 20 a keyboard character.
deck::DeckKey ExpectedKey(const std::string& bits) {
  if (bits.size() == 12) return deck::DeckKey::Command(static_cast<uint8_t>(BitsValue(bits, 7)));
  return deck::DeckKey::Keyboard(static_cast<uint8_t>(BitsValue(bits, 8)));
}

}  // namespace

WaveformScore ScoreWaveform(const std::vector<StampedWrite>& writes,
                            const std::vector<std::string>& codes) {
  deck::VirtualDeck deck;
  const int64_t origin = writes.empty() ? 0 : writes.front().ns;
  for (const StampedWrite& w : writes) deck.Write(kPort, w.value, FromNanoseconds(w.ns - origin));
  const int64_t end = writes.empty() ? 0 : writes.back().ns - origin + 1'000'000'000;
  deck.Finish(FromNanoseconds(end));

  WaveformScore score;
  score.frames_sent = static_cast<int>(codes.size()) * 3;
  score.frames_damaged = deck.damaged_frames();
  size_t next = 0;
  for (const deck::KeyPress& press : deck.presses()) {
    for (size_t k = next; k < codes.size() && k < next + kResyncWindow; ++k) {
      if (ExpectedKey(codes[k]) == press.key) {
        ++score.presses_recognised;
        for (size_t skipped = next; skipped < k; ++skipped) score.missed.push_back(skipped);
        next = k + 1;
        break;
      }
    }
  }
  for (size_t skipped = next; skipped < codes.size(); ++skipped) score.missed.push_back(skipped);
  return score;
}

}  // namespace corvane::bench
