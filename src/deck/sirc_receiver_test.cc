// SPDX-License-Identifier: MIT
#include "deck/sirc_receiver.h"

#include <gtest/gtest.h>

#include <vector>

#include "testing/waveform.h"

namespace corvane::deck {
namespace {

using test::Waveform;

struct FrameLog final : FrameSink {
  std::vector<ReceivedFrame> frames;
  std::vector<std::string> rejected;
  void OnFrame(const ReceivedFrame& frame) override { frames.push_back(frame); }
  void OnRejected(MachineTime, const std::string& reason) override { rejected.push_back(reason); }

  std::vector<DeckKey> keys() const {
    std::vector<DeckKey> result;
    for (const ReceivedFrame& f : frames) result.push_back(f.key);
    return result;
  }
};

/// Feeds the writes to a receiver and finishes it after the last one.
struct Received {
  FrameLog log;
  SircReceiver receiver{log};

  explicit Received(const Waveform& wave) {
    for (const PortWrite& w : wave.writes()) receiver.Level(w.value != 0, w.time);
    receiver.Finish(wave.now());
  }
};

// The 12-bit codes that the program sends, as written down for the deck, with their commands.
struct CommandCase {
  const char* code;
  uint8_t command;
};
constexpr CommandCase kCommandCodes[] = {
    {"000101011110", 40}, {"100101011110", 41}, {"001111011110", 60}, {"010100011110", 10},
    {"011011011110", 54}, {"111011011110", 55}, {"000000011110", 0},  {"100000011110", 1},
    {"010000011110", 2},  {"110000011110", 3},  {"001000011110", 4},  {"101000011110", 5},
    {"011000011110", 6},  {"111000011110", 7},  {"000100011110", 8},  {"100100011110", 9},
    {"000000111110", 64}, {"100000111110", 65}, {"010000111110", 66}, {"110000111110", 67},
    {"001000111110", 68}, {"101000111110", 69}, {"011000111110", 70}, {"111000111110", 71},
    {"000100111110", 72}, {"100100111110", 73}, {"010100111110", 74}, {"110100111110", 75},
    {"001100111110", 76}, {"101100111110", 77}, {"011100111110", 78}, {"101110011110", 29},
    {"011110011110", 30}, {"111110011110", 31}, {"110110011110", 27}, {"010110011110", 26},
    {"011001011110", 38}, {"111001011110", 39}, {"110011011110", 51}, {"001011011110", 52},
};

TEST(SircReceiverTest, EveryDeckKeyDecodesToItsCommandThreeTimes) {
  for (const CommandCase& c : kCommandCodes) {
    Received got(Waveform().Code(c.code));
    const DeckKey key = DeckKey::Command(c.command);
    EXPECT_EQ(got.log.keys(), std::vector<DeckKey>(3, key)) << c.code;
    EXPECT_TRUE(got.log.rejected.empty()) << c.code;
  }
}

TEST(SircReceiverTest, KeyboardCodeOfEveryPrintableByteDecodesToItself) {
  ASSERT_EQ(test::KeyboardBits('A'), "10000010101110000110");
  for (int ch = 0x20; ch < 0x7F; ++ch) {
    Received got(Waveform().Code(test::KeyboardBits(static_cast<uint8_t>(ch)), 1));
    EXPECT_EQ(got.log.keys(), std::vector{DeckKey::Keyboard(static_cast<uint8_t>(ch))}) << ch;
  }
}

TEST(SircReceiverTest, FrameTimesAreItsStartAndTheEndOfItsLastMark) {
  const Waveform wave = Waveform(Ms(5)).Code("000101011110", 1);
  Received got(wave);
  // 4 + 1 start, six zeros of 2, six ones of 3, less the final bit space and the gap.
  const MachineTime end = Ms(5) + (5 + 12 + 18 - 1) * kSircUnit;
  const ReceivedFrame expected{DeckKey::Command(40), Ms(5), end};
  EXPECT_EQ(got.log.frames, std::vector{expected});
}

// Piece 0 is the start mark, 2 the mark of the first bit ('1'), 3 its space, 4 the mark of the
// second bit ('0').
struct StretchCase {
  size_t piece;
  double factor;
  bool accepted;
};

TEST(SircReceiverTest, TakesEachDurationWithinAQuarterOfNominal) {
  const StretchCase cases[] = {
      {0, 1.2, true},  {0, 1.4, false}, {0, 0.8, true},  {0, 0.6, false}, {2, 1.2, true},
      {2, 1.4, false}, {2, 0.8, true},  {2, 0.7, false}, {3, 1.2, true},  {3, 1.4, false},
      {3, 0.8, true},  {3, 0.6, false}, {4, 1.2, true},  {4, 1.4, false}, {4, 0.7, false},
  };
  for (const StretchCase& c : cases) {
    std::vector<test::Piece> pieces = test::FramePieces("100101011110");
    pieces[c.piece].units *= c.factor;
    Received got(Waveform().Pieces(pieces));
    const std::string what = std::to_string(c.piece) + " x" + std::to_string(c.factor);
    EXPECT_EQ(got.log.frames.size(), c.accepted ? 1u : 0u) << what;
    EXPECT_EQ(got.receiver.damaged_frames(), c.accepted ? 0 : 1) << what;
  }
}

TEST(SircReceiverTest, DamagedFrameIsCountedOnceAndTheNextOneDecodes) {
  std::vector<test::Piece> pieces = test::FramePieces("000101011110");
  pieces[0].units = 8;
  Received got(Waveform().Pieces(pieces).Code("000101011110", 1));
  EXPECT_EQ(got.receiver.damaged_frames(), 1);
  EXPECT_EQ(got.log.rejected, std::vector<std::string>{"damaged frame: start mark of 8.00 units"});
  EXPECT_EQ(got.log.keys(), std::vector{DeckKey::Command(40)});
}

TEST(SircReceiverTest, ForeignAddressesTailsAndLengthsAreRejected) {
  Received got(Waveform()
                   .Code(test::CommandBits(40, 7), 1)
                   .Code(test::BitsOf('A', 8) + "101110000111", 1)
                   .Code("000101011110111", 1));
  EXPECT_TRUE(got.log.frames.empty());
  EXPECT_EQ(got.receiver.foreign_frames(), 2);
  EXPECT_EQ(got.receiver.damaged_frames(), 1);
  EXPECT_EQ(got.log.rejected, (std::vector<std::string>{
                                  "ignored frame for address 7",
                                  "ignored keyboard frame with tail 101110000111",
                                  "damaged frame: frame of 15 bits",
                              }));
}

TEST(SircReceiverTest, FinishClosesAFrameCutOffInItsGap) {
  std::vector<test::Piece> pieces = test::FramePieces("000101011110");
  pieces.pop_back();  // the recording ends right after the last bit space
  FrameLog log;
  SircReceiver receiver(log);
  const Waveform wave = Waveform().Pieces(pieces);
  for (const PortWrite& w : wave.writes()) receiver.Level(w.value != 0, w.time);
  EXPECT_TRUE(log.frames.empty());
  receiver.Finish(wave.now());
  EXPECT_EQ(log.keys(), std::vector{DeckKey::Command(40)});
}

TEST(SircReceiverTest, LineLeftAtMarkIsADamagedFrame) {
  Received got(Waveform().Pieces({{true, 4}, {false, 1}, {true, 2}}));
  EXPECT_TRUE(got.log.frames.empty());
  EXPECT_EQ(got.log.rejected, std::vector<std::string>{"damaged frame: the line stays at mark"});
}

}  // namespace
}  // namespace corvane::deck
