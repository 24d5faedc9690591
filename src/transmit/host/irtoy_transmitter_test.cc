// SPDX-License-Identifier: MIT
// The IR Toy sender against a stand-in device on a pseudo-terminal that speaks the protocol as
// the device's public documentation has it.

#include "transmit/host/irtoy_transmitter.h"

#include <gtest/gtest.h>

#include <sstream>

#include "platform/program_exit.h"
#include "remote/frame_builder.h"
#include "remote/pulse_list.h"
#include "testing/irtoy_stand_in.h"
#include "testing/loopback.h"

namespace corvane {
namespace {

using std::chrono::milliseconds;
using test::IrToyStandIn;

/// Waits for what never comes: nothing answers, however fast or slow the machine.
const IrToyTransmitter::Waits kShortForSilence{milliseconds(300)};

// The carrier of 40000 Hz differs from the device's own, and the first test expects to find it in
// the notice.
TransmitterRequest Request(const std::string& device) {
  return {*ParseTransmitter("irtoy:" + device), 40000, "", "", ""};
}

/// The longest code the program sends (a keyboard code of twenty ones), and the stop key's.
const PulseList kLongest = ToPulseList(BuildSampleSequence(std::string(20, '1')));
const PulseList kStop = ToPulseList(BuildSampleSequence("000101011110"));

// Sends two codes over one opening, then compares what the device recorded with the played
// durations, and its edges with the ones asked for.
TEST(IrToyTransmitterTest, EachCodeGoesOutWholeOnTheDevicesGridWithinHalfAUnit) {
  IrToyStandIn device;
  std::ostringstream notices;
  {
    // The inner scope destroys the transmitter before the device is questioned, so the reset that
    // the destructor sends can be checked below.
    const auto transmitter = IrToyTransmitter::Open(Request(device.path()), notices);
    transmitter->Send(kLongest.durations, kLongest.trailing_space);  // more than one piece
    transmitter->Send(kStop.durations, kStop.trailing_space);
  }
  const std::vector<std::vector<uint32_t>> codes = device.codes();
  ASSERT_EQ(codes.size(), 2u);
  int64_t largest = 0;
  for (const auto& [got, sent] : {std::pair{codes[0], kLongest}, std::pair{codes[1], kStop}}) {
    EXPECT_EQ(got, IrToyPlayed(sent.durations, sent.trailing_space));
    ASSERT_EQ(got.size(), sent.durations.size());
    int64_t got_edge = 0, sent_edge = 0;
    for (size_t i = 0; i < got.size(); ++i) {
      // Edges are compared as running sums, so that rounding errors which add up are seen: three
      // durations each 8 µs too long would pass singly, but put the third edge 24 µs off.
      got_edge += got[i];
      sent_edge += sent.durations[i];
      largest = std::max(largest, std::abs(got_edge - sent_edge));
    }
  }
  // Half a unit is about 10.67 µs, so 11 is the bound in whole microseconds.
  EXPECT_LE(largest, 11);  // half of 21.33 µs
  EXPECT_TRUE(device.reset());
  EXPECT_EQ(notices.str(), "corvane: the IR Toy at " + device.path() +
                               " sends at its own carrier (36 kHz), not at IrCarrier's 40000 Hz\n");
}

TEST(IrToyTransmitterTest, ADeviceThatCannotBeHadSaysWhatToDo) {
  // Open reads three characters only, so the message expected below quotes "V22".
  IrToyStandIn other({.sample_mode_answer = "V222"});
  IrToyStandIn silent({.sample_mode_answer = ""});
  IrToyStandIn busy;
  std::ostringstream notices;
  // Holds the port's lock to the end of the test. A flock belongs to the open file, so a second
  // open conflicts with it even within one process.
  const auto holder = IrToyTransmitter::Open(Request(busy.path()), notices);
  struct Case {
    std::string device, cause;
  } const cases[] = {
      {"/dev/ttyACM-none",
       "there is no such device: is it plugged in? (ls /dev/ttyACM* lists the USB serial ports)"},
      {"/dev/null", "it is no serial port (inappropriate ioctl for device)"},
      {other.path(),
       "it answers the sample mode with \"V22\", not S01: its firmware speaks another protocol"},
      {silent.path(),
       "it does not answer the IR Toy's sample mode within 300 ms: is it an IR Toy, or a "
       "firmware of its protocol?"},
      {busy.path(), "it is busy: another program has it open"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    // The short wait shows in the silent device's message as 300 ms, and it keeps that case from
    // taking the default second.
    const RunTimeError error = test::RunTimeErrorOf(
        [&] { IrToyTransmitter::Open(Request(c.device), notices, kShortForSilence); });
    EXPECT_EQ(error.fault, Fault::kNoTransmitter);
    EXPECT_EQ(error.message, "cannot open the IR Toy at " + c.device + ": " + c.cause);
  }
}

// Makes Send fail in three ways and checks for each the cause, whether the code is in doubt, and
// that it was not repeated.
TEST(IrToyTransmitterTest, ACodeItCouldNotSendOrDidNotAnswerStopsTheRunAndIsNeverSentAgain) {
  enum class Fails { kUnderrun, kSilent, kUnplugged };
  struct Case {
    Fails fails;
    std::string cause;
    bool in_doubt;
  } const cases[] = {
      {Fails::kUnderrun, "could not send a code whole (it reports that its buffer ran dry)", true},
      {Fails::kSilent,
       "did not answer within 300 ms: it may or may not have sent the code, so it was not sent "
       "again",
       true},
      {Fails::kUnplugged, "is gone", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cause);
    IrToyStandIn::Options options;
    // Counting starts at 0, so the very first code meets the failure.
    if (c.fails == Fails::kUnderrun) options.fails_codes_from = 0;
    if (c.fails == Fails::kSilent) options.silent_from = 0;
    IrToyStandIn device(options);
    std::ostringstream notices;
    const auto transmitter =
        IrToyTransmitter::Open(Request(device.path()), notices, kShortForSilence);
    // Unplugged only after Open has succeeded, so that the failure falls in Send, before any data
    // is written; hence this case is not in doubt.
    if (c.fails == Fails::kUnplugged) device.Unplug();
    const RunTimeError error =
        test::RunTimeErrorOf([&] { transmitter->Send(kStop.durations, kStop.trailing_space); });
    EXPECT_EQ(error.fault, Fault::kTransmitterFailed);
    // Matches only the beginning, because the text for an unplugged device goes on with the
    // system's cause in parentheses.
    EXPECT_EQ(error.message.rfind("the IR Toy at " + device.path() + " " + c.cause, 0), 0u)
        << error.message;
    EXPECT_EQ(error.code_in_doubt, c.in_doubt);
    // A second recorded code would mean that the failed one had been sent again.
    EXPECT_LE(device.codes().size(), 1u);
  }
}

}  // namespace
}  // namespace corvane
