// SPDX-License-Identifier: MIT
// The sound card transmitter through ALSA: its file output, and a card of the tests that plays
// on the clock and records its line. What the line got is heard back by the deck's own receiver.

#include "transmit/host/sound_transmitter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/monotonic_clock.h"
#include "platform/host/timespec.h"
#include "platform/program_exit.h"
#include "remote/frame_builder.h"
#include "remote/key_codes.h"
#include "remote/pulse_list.h"
#include "testing/process_stalls.h"
#include "testing/sound_check.h"
#include "testing/temp_folder.h"
#include "transmit/host/host_transmitters.h"

namespace corvane {
namespace {

using namespace std::chrono_literals;
using test::TempFolder;

/// A code as the deck should take it, and when.
struct Sent {
  // Where the line stood when the code was handed over, in MachineTime units. ExpectHeard holds
  // the start heard in the recording against it.
  MachineTime start;
  uint8_t command;
};

struct Code {
  std::string_view bits;
  uint8_t command;
};

/// Some of the deck's keys, each with its command.
const std::vector<Code> kCodes = {
    {StopCode, 40},       {NameModeCode, 60},     {TrackKeyCode(1), 0},   {TrackKeyCode(2), 1},
    {TrackKeyCode(3), 2}, {TrackKeyCode(11), 64}, {AfterTrackCode, 41},   {TitleModeCode, 54},
    {NumberModeCode, 55}, {TensCode, 10},         {TrackKeyCode(25), 78}, {StopCode, 40},
};

// The sleep that SendCodes hands to Wait. It sleeps to an absolute deadline and returns true; the
// stop test passes a callback that returns false instead, which cuts the silence short.
bool Sleep(int64_t deadline_ns) {
  MonotonicClock::SleepUntil(NsToTimespec(deadline_ns));
  return true;
}

/// Sends the first `count` codes of kCodes, over and over, after 65 ms of silence each, as the
/// program's command delay puts it before every code.
std::vector<Sent> SendCodes(SoundTransmitter& transmitter, size_t count = kCodes.size()) {
  std::vector<Sent> sent;
  for (size_t k = 0; k < count; ++k) {
    // The table wraps: a count of 24 goes through its 12 entries twice. Entries 11 and 0 are both
    // StopCode, so at the wrap the same key comes twice running and must still be heard as two
    // presses.
    const Code& code = kCodes[k % kCodes.size()];
    EXPECT_EQ(transmitter.Wait(65'000'000, Sleep), 0);
    const PulseList list = ToPulseList(BuildSampleSequence(code.bits));
    // Read after the silence and before Send, because this is the point on the line at which the
    // code is expected to begin.
    sent.push_back({FromNanoseconds(transmitter.line_ns()), code.command});
    transmitter.Send(list.durations, list.trailing_space);
  }
  return sent;
}

/// Every code whole and in order, each at its time on the line to within a frame and a half.
void ExpectHeard(const std::string& file, const std::vector<Sent>& sent) {
  const test::HeardSound heard = test::HearFile(file);
  EXPECT_NEAR(heard.sound.carrier_hz, 40000, 400);
  EXPECT_EQ(heard.damaged_frames, 0);
  // Fatal, unlike the checks around it, because the loop below indexes the presses heard by the
  // count of codes sent.
  ASSERT_EQ(heard.presses.size(), sent.size());
  // One sample frame in MachineTime units. At 192 kHz a frame lasts about 5.2 µs, so the 1.5
  // frames allowed below come to about 7.8 µs; at 96 kHz they come to about 15.6 µs.
  const double frame = static_cast<double>(kUnitsPerSecond) / heard.sound.rate;
  for (size_t k = 0; k < sent.size(); ++k) {
    EXPECT_EQ(heard.presses[k].key, deck::DeckKey::Command(sent[k].command)) << "code " << k;
    EXPECT_EQ(heard.presses[k].frames, 3) << "code " << k;
    EXPECT_NEAR(heard.presses[k].start, sent[k].start, 1.5 * frame) << "code " << k;
  }
}

std::unique_ptr<SoundTransmitter> Open(const std::string& device, std::ostream& notices,
                                       const std::string& config = {}) {
  // The card and the transmitter get the same stream, so a test finds what opening says and what
  // running says in one string. The stream must outlive the transmitter, which is why the tests
  // declare it first.
  return std::make_unique<SoundTransmitter>(SoundCard::Open(device, 40000, notices, config), 40000,
                                            notices);
}

TEST(SoundTransmitterTest, ThroughAlsasFileOutputEveryCodeIsAtItsFrame) {
  TempFolder folder;
  const std::string file = folder.Path("line.wav");
  std::ostringstream notices;
  // Declared outside the block so that it outlives the transmitter: the block's end closes the
  // card, and only then is the file heard back.
  std::vector<Sent> sent;
  {
    // The single quotes are ALSA's own quoting, which keeps the path one argument of the file
    // device whatever characters the folder's name has.
    const auto transmitter = Open("file:'" + file + "',wav", notices);
    EXPECT_EQ(transmitter->Description(),
              "through the sound card file:'" + file + "',wav at 192 kHz");
    sent = SendCodes(*transmitter);
  }
  EXPECT_EQ(notices.str(), "");
  ExpectHeard(file, sent);
}

TEST(SoundTransmitterTest, AStallShorterThanTheBufferNeverReachesTheLine) {
  // 5 ms every 100 ms, for 24 codes (some 5 s): the line and what the program wrote through
  // ALSA's file output before it are the same.
  TempFolder folder;
  std::ostringstream notices;
  std::vector<Sent> sent;
  {
    const auto transmitter = Open(
        "filed", notices, test::ClockCards(folder.Path("line.wav"), folder.Path("written.wav")));
    EXPECT_EQ(transmitter->Description(), "through the sound card filed at 96 kHz");
    // Declared after the transmitter and so destroyed before it: the stalls are over by the time
    // the card is closed.
    test::ProcessStalls stalls(100ms, 5ms);
    sent = SendCodes(*transmitter, 24);
  }
  // Both recordings are held against the same list of times, so a frame lost or added between the
  // program's output and the line would show in one of them.
  ExpectHeard(folder.Path("line.wav"), sent);
  ExpectHeard(folder.Path("written.wav"), sent);
  EXPECT_EQ(notices.str(), "");
}

TEST(SoundTransmitterTest, AStallLongerThanTheBufferLengthensAPauseAndCutsNoCode) {
  TempFolder folder;
  std::ostringstream notices;
  std::vector<Sent> sent;
  {
    const auto transmitter = Open("card", notices, test::ClockCards(folder.Path("line.wav"), ""));
    // 650 ms is longer than the 0.50 s the card holds, so the card runs empty even if its buffer
    // was full when the stall began.
    test::ProcessStalls stall(700ms, 650ms, 1);  // once, 50 ms into the run
    sent = SendCodes(*transmitter, 8);
  }
  // ExpectHeard does not fit here, since the codes after the dry spell start later than the times
  // noted for them. Keys and frames are checked as it does, but of the times only the largest
  // delay is kept.
  const test::HeardSound heard = test::HearFile(folder.Path("line.wav"));
  ASSERT_EQ(heard.presses.size(), sent.size());
  MachineTime late = 0;
  for (size_t k = 0; k < sent.size(); ++k) {
    EXPECT_EQ(heard.presses[k].key, deck::DeckKey::Command(sent[k].command)) << "code " << k;
    EXPECT_EQ(heard.presses[k].frames, 3) << "code " << k;
    late = std::max(late, heard.presses[k].start - sent[k].start);
  }
  EXPECT_EQ(heard.damaged_frames, 0);
  // A stall of 650 ms less the 500 ms held at most leaves 150 ms or more of delay, so a bound of
  // 100 ms has room to spare.
  EXPECT_GT(late, Ms(100));
  EXPECT_EQ(notices.str(),
            "corvane: the sound card ran dry: the program was held up for longer than the 0.50 s "
            "it holds, and a pause between two codes came out longer; no code was cut\n");
}

TEST(SoundTransmitterTest, AStopPlaysOutTheWholeCodesTheCardHoldsAndSaysSo) {
  TempFolder folder;
  std::ostringstream notices;
  std::vector<Sent> sent;
  try {
    const auto transmitter = Open("card", notices, test::ClockCards(folder.Path("line.wav"), ""));
    sent = SendCodes(*transmitter, 4);
    // A Ctrl-C in the next wait: its silence is cut short, and the run stops.
    const int64_t left = transmitter->Wait(2'000'000'000, [](int64_t) { return false; });
    EXPECT_GT(left, 0);
    // Leaves the block by an exception, so the transmitter is destroyed while the stack unwinds.
    // The card is therefore closed before the checks below read the notices and the recording.
    throw ProgramStop{255};
  } catch (const ProgramStop&) {
  }
  // How much the card still holds depends on timing, so only the text around the figure is
  // compared; the leading "0." still requires it to be under a second.
  EXPECT_TRUE(notices.str().starts_with("corvane: the sound card plays out the 0."))
      << notices.str();
  EXPECT_TRUE(notices.str().ends_with(" s it holds; the codes in it go out whole\n"));
  ExpectHeard(folder.Path("line.wav"), sent);
}

TEST(SoundTransmitterTest, AtRestTheCardPlaysOutAndGoesOnWithoutRunningDry) {
  // Ctrl-Z: the card plays out what it holds before the process stops, and the codes after
  // the continue come whole after the pause.
  TempFolder folder;
  std::ostringstream notices;
  std::vector<Sent> sent;
  {
    const auto transmitter = Open("card", notices, test::ClockCards(folder.Path("line.wav"), ""));
    sent = SendCodes(*transmitter, 4);
    transmitter->Rest();
    // Stands for the time the process is stopped. The empty notices below show that an idle card
    // after Rest does not count as one that ran dry.
    MonotonicClock::SleepUntil(MonotonicClock::AfterMilliseconds(300));
    const std::vector<Sent> after = SendCodes(*transmitter, 4);
    sent.insert(sent.end(), after.begin(), after.end());
  }
  EXPECT_EQ(notices.str(), "");
  const test::HeardSound heard = test::HearFile(folder.Path("line.wav"));
  ASSERT_EQ(heard.presses.size(), sent.size());
  // Four codes before the rest and four after it, the second four from the start of the table
  // again. Their start times are not compared, only that each came whole and in order.
  for (size_t k = 0; k < sent.size(); ++k) {
    EXPECT_EQ(heard.presses[k].key, deck::DeckKey::Command(sent[k].command)) << "code " << k;
    EXPECT_EQ(heard.presses[k].frames, 3) << "code " << k;
  }
}

TEST(SoundTransmitterTest, ACardThatCannotCarryTheCarrierIsRefusedBeforeTheFirstCode) {
  TempFolder folder;
  // The last argument caps the card at 32000 frames a second, below the 40000 Hz carrier.
  const std::string tests = test::ClockCards(folder.Path("line.wav"), "", 32000);
  const struct {
    std::string device;
    uint16_t carrier;
    std::string config;
    std::string error;
  } cases[] = {
      {"nosuch", 40000, "",
       "cannot open the sound card nosuch: no such device (aplay -l lists the sound cards, "
       "aplay -L the devices)"},
      {"card", 40000, tests,
       "cannot use the sound card card: it plays at most 32000 frames a second, too few for "
       "IrCarrier's 40000 Hz (a carrier needs more)"},
      {"card", 0, tests,
       "cannot use the sound card card: a sound output lets no steady level through, so it "
       "cannot send the unmodulated signal that IrCarrier=0 asks for; set IrCarrier=40000, the "
       "carrier of the deck's own remote"},
  };
  for (const auto& c : cases) {
    std::ostringstream notices;
    try {
      OpenHostTransmitter(
          {.choice = *ParseTransmitter("audio:" + c.device), .carrier_hz = c.carrier}, notices,
          c.config);
      // Reached only when opening did not throw, which would otherwise let the case pass
      // unnoticed.
      ADD_FAILURE() << c.device << " opened";
    } catch (const RunTimeError& error) {
      EXPECT_EQ(error.fault, Fault::kNoTransmitter);
      EXPECT_EQ(error.message, c.error);
    }
    EXPECT_EQ(notices.str(), "");
  }
}

TEST(SoundTransmitterTest, ACardThatFailsAgainEachTimeItIsMadeReadyStopsTheRunWithItsError) {
  // In ALSA, EPIPE reports an underrun and ESTRPIPE a suspended device. Both can normally be
  // recovered from, so the test needs a card that fails again after each recovery.
  for (const std::string fails : {"EPIPE", "ESTRPIPE"}) {
    SCOPED_TRACE(fails);
    TempFolder folder;
    std::ostringstream notices;
    // Opened outside the lambda that catches, because opening has to succeed here: the error must
    // come from sending.
    const auto transmitter =
        Open("card", notices, test::ClockCards(folder.Path("line.wav"), "", 96000, fails));
    const RunTimeError error = [&] {
      try {
        SendCodes(*transmitter, 1);
      } catch (const RunTimeError& e) {
        return e;
      }
      ADD_FAILURE() << "no run-time error";
      // An empty error, so that the checks below can still run and fail when nothing was thrown.
      return RunTimeError{};
    }();
    EXPECT_EQ(error.fault, Fault::kTransmitterFailed);
    EXPECT_EQ(error.message,
              "the sound card card failed: " +
                  std::string(fails == "EPIPE" ? "broken pipe" : "streams pipe error") +
                  ", again each time it was made ready (10 times)");
  }
}

TEST(SoundTransmitterTest, ARateBelowNinetySixKilohertzIsToldAndUsed) {
  TempFolder folder;
  std::ostringstream notices;
  // 48000 frames a second is above the 40000 Hz carrier, so the card is accepted, but below 96
  // kHz, so the notice is written.
  const auto card =
      SoundCard::Open("card", 40000, notices, test::ClockCards(folder.Path("line.wav"), "", 48000));
  EXPECT_EQ(card->rate(), 48000u);
  EXPECT_EQ(notices.str(),
            "corvane: the sound card card plays at most 48 kHz; a carrier of 40 kHz may come out "
            "weak there (from 96 kHz on it comes out clean)\n");
}

}  // namespace
}  // namespace corvane
