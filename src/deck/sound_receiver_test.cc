// SPDX-License-Identifier: MIT
#include "deck/sound_receiver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "deck/sound_file.h"
#include "deck/virtual_deck.h"
#include "testing/waveform.h"

namespace corvane::deck {
namespace {

using test::Waveform;

/// Records the levels handed on.
struct Levels final : PortDevice {
  std::vector<PortWrite> writes;
  void Write(uint16_t port, uint8_t value, MachineTime when) override {
    writes.push_back({when, port, value});
  }
};

/// How a test plays marks on two channels: the tests' own sine, not the program's.
struct Player {
  uint32_t rate = 96000;
  double carrier = 40000;
  double phase = 0;        ///< of the sine at each mark's first frame
  double right_sign = -1;  ///< -1: the right channel inverted
  double peak = 20000;

  /// Frames for `writes` (levels at times), each mark's sine from its first frame.
  std::vector<int16_t> Play(const std::vector<PortWrite>& writes, MachineTime end) const {
    std::vector<int16_t> samples;
    bool mark = false;
    int64_t mark_start = 0;
    auto frame_of = [&](MachineTime t) {
      return std::llround(static_cast<double>(t) * rate / kUnitsPerSecond);
    };
    auto fill = [&](int64_t to) {
      for (auto n = static_cast<int64_t>(samples.size() / 2); n < to; ++n) {
        const double value =
            mark ? peak *
                       std::sin(std::numbers::pi * carrier * double(n - mark_start) / rate + phase)
                 : 0;
        samples.push_back(static_cast<int16_t>(std::lround(value)));
        samples.push_back(static_cast<int16_t>(std::lround(right_sign * value)));
      }
    };
    for (const PortWrite& w : writes) {
      if ((w.value != 0) == mark) continue;
      fill(frame_of(w.time));
      mark = w.value != 0;
      mark_start = frame_of(w.time);
    }
    fill(frame_of(end));
    return samples;
  }
};

/// Only the changes of level, the edges a receiver should hand on.
std::vector<PortWrite> Edges(const std::vector<PortWrite>& writes) {
  std::vector<PortWrite> edges;
  uint8_t level = 0;
  for (const PortWrite& w : writes) {
    if ((w.value != 0) == (level != 0)) continue;
    level = w.value;
    edges.push_back({w.time, 0, w.value});
  }
  return edges;
}

TEST(SoundReceiverTest, MarksComeOutAtTheirEdgesToAFrameAndTheCarrierIsFound) {
  struct Case {
    uint32_t rate;
    double carrier;
    double phase;
  } const cases[] = {
      {96000, 40000, 0},
      {192000, 40000, 0},
      {48000, 40000, 0},
      {96000, 36000, 0},
      {96000, 40000, std::numbers::pi / 2},
      {44100, 38000, 0.3},
  };
  const Waveform wave = Waveform(Ms(5)).Code(test::CommandBits(0x28), 1).Pause(20);
  const std::vector<PortWrite> sent = Edges(wave.writes());
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.rate << " Hz, carrier " << c.carrier << ", phase " << c.phase);
    Player player{.rate = c.rate, .carrier = c.carrier, .phase = c.phase};
    const std::vector<int16_t> samples = player.Play(wave.writes(), wave.now());
    Levels heard;
    SoundReceiver receiver(c.rate, heard);
    // In uneven pieces, as a stream arrives.
    for (size_t at = 0; at < samples.size();) {
      const size_t piece = std::min<size_t>(samples.size() - at, 2 * (37 + at % 101));
      receiver.Take(std::span(samples).subspan(at, piece));
      at += piece;
    }
    receiver.Finish();
    ASSERT_EQ(heard.writes.size(), sent.size());
    const MachineTime frame = kUnitsPerSecond / c.rate + 1;
    for (size_t i = 0; i < sent.size(); ++i) {
      EXPECT_EQ(heard.writes[i].value, sent[i].value) << i;
      EXPECT_NEAR(heard.writes[i].time, sent[i].time, 1.5 * frame) << i;
    }
    EXPECT_EQ(receiver.marks(), static_cast<int64_t>(sent.size() / 2));
    // Below 96 kHz a half-wave is little more than a frame, and a frame of each mark's length
    // counts for more.
    EXPECT_NEAR(receiver.carrier_hz(), c.carrier, c.carrier * (c.rate < 96000 ? 0.05 : 0.02));
  }
}

TEST(SoundReceiverTest, TwoChannelsThatCarryTheSameSignalLightNeitherLed) {
  const Waveform wave = Waveform(Ms(5)).Code(test::CommandBits(0x28), 1);
  Player player{.right_sign = 1};
  const std::vector<int16_t> samples = player.Play(wave.writes(), wave.now());
  Levels heard;
  SoundReceiver receiver(player.rate, heard);
  receiver.Take(samples);
  receiver.Finish();
  EXPECT_TRUE(heard.writes.empty());
  EXPECT_EQ(receiver.carrier_hz(), 0);
}

/// A WAV file of 16-bit stereo PCM at `rate`, with the data chunk's size as given.
std::string WavFile(uint32_t rate, const std::vector<int16_t>& samples, bool size_filled) {
  std::string bytes;
  auto put32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>(v >> (8 * i) & 0xFF);
  };
  auto put16 = [&](uint16_t v) {
    bytes += static_cast<char>(v & 0xFF);
    bytes += static_cast<char>(v >> 8);
  };
  const auto data = static_cast<uint32_t>(2 * samples.size());
  bytes += "RIFF";
  put32(size_filled ? 36 + 12 + data : 36);
  bytes += "WAVEfmt ";
  put32(16);
  put16(1);
  put16(2);
  put32(rate);
  put32(rate * 4);
  put16(4);
  put16(16);
  bytes += "LIST";  // a chunk that is no concern of the receiver
  put32(4);
  bytes += "INFO";
  bytes += "data";
  put32(size_filled ? data : 0);
  for (int16_t s : samples) put16(static_cast<uint16_t>(s));
  return bytes;
}

TEST(SoundReceiverTest, AWavFileOfThreeFramesTypesTheirKeyIntoTheDeck) {
  for (const bool size_filled : {true, false}) {
    SCOPED_TRACE(size_filled ? "sizes filled in" : "sizes left 0");
    const Waveform wave = Waveform(Ms(5)).Code(test::CommandBits(0x28)).Pause(50);
    Player player;
    std::istringstream file(
        WavFile(player.rate, player.Play(wave.writes(), wave.now()), size_filled));
    VirtualDeck deck;
    const SoundHeard heard = HearSoundFile(file, deck);
    deck.Finish(wave.now());
    EXPECT_EQ(heard.error, "");
    EXPECT_EQ(heard.rate, 96000u);
    EXPECT_EQ(heard.marks, 3 * 13);
    ASSERT_EQ(deck.presses().size(), 1u);
    EXPECT_EQ(deck.presses()[0].key, DeckKey::Command(0x28));
    EXPECT_EQ(deck.presses()[0].frames, 3);
    EXPECT_TRUE(deck.warnings().empty());
  }
}

TEST(SoundReceiverTest, AFileThatIsNoSixteenBitStereoWavIsNotRead) {
  std::string mono = WavFile(96000, {}, true);
  mono[22] = 1;  // the count of channels
  const struct {
    std::string bytes;
    const char* error;
  } cases[] = {
      {"RIFX....", "not a WAV file"},
      {mono, "not 16-bit PCM in two channels"},
      {WavFile(96000, {}, true).substr(0, 36), "no sound data"},
  };
  for (const auto& c : cases) {
    std::istringstream file(c.bytes);
    Levels heard;
    EXPECT_EQ(HearSoundFile(file, heard).error, c.error);
    EXPECT_TRUE(heard.writes.empty());
  }
}

}  // namespace
}  // namespace corvane::deck
