// SPDX-License-Identifier: MIT
#include "waveform_score.h"

#include <algorithm>

#include "deck/virtual_deck.h"

namespace corvane::bench {

namespace {

constexpr uint16_t kPort = 0x378;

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
                            const std::vector<std::string>& codes,
                            const std::vector<SendWindow>& windows) {
  deck::VirtualDeck deck;
  const int64_t origin = writes.empty() ? 0 : writes.front().ns;
  for (const StampedWrite& w : writes) deck.Write(kPort, w.value, FromNanoseconds(w.ns - origin));
  const int64_t end = writes.empty() ? 0 : writes.back().ns - origin + 1'000'000'000;
  deck.Finish(FromNanoseconds(end));

  WaveformScore score;
  score.frames_sent = static_cast<int>(codes.size()) * 3;
  score.frames_damaged = deck.damaged_frames();
  std::vector<int> right(codes.size(), 0);
  std::vector<bool> other(codes.size(), false);
  for (const deck::KeyPress& press : deck.presses()) {
    const int64_t at = ToNanoseconds(press.start) + origin;
    const auto after =
        std::upper_bound(windows.begin(), windows.end(), at,
                         [](int64_t t, const SendWindow& w) { return t < w.start_ns; });
    if (after == windows.begin()) continue;
    const auto k = static_cast<size_t>(after - windows.begin() - 1);
    if (k >= codes.size() || at >= windows[k].end_ns) continue;
    if (press.key == ExpectedKey(codes[k])) {
      ++right[k];
    } else {
      other[k] = true;
    }
  }
  for (size_t k = 0; k < codes.size(); ++k) {
    if (right[k] == 1) ++score.presses_recognised;
    if (right[k] == 0) score.missed.push_back(k);
    if (right[k] > 1) score.doubled.push_back(k);
    if (other[k]) score.wrong.push_back(k);
  }
  return score;
}

}  // namespace corvane::bench
