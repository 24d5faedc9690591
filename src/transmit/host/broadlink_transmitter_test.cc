// SPDX-License-Identifier: MIT
// The Broadlink sender against a stand-in device on 127.0.0.1 that speaks the protocol as its
// public description has it.

#include "transmit/host/broadlink_transmitter.h"

#include <gtest/gtest.h>
#include <sys/prctl.h>

#include <sstream>

#include "platform/program_exit.h"
#include "remote/frame_builder.h"
#include "remote/pulse_list.h"
#include "testing/broadlink_stand_in.h"
#include "testing/loopback.h"

namespace corvane {
namespace {

using std::chrono::milliseconds;
using test::BroadlinkStandIn;

/// Waits for what never comes: nothing answers, however fast or slow the machine.
const BroadlinkTransmitter::Waits kShortForSilence{milliseconds(300), 2, milliseconds(300)};

// The text must be one ParseTransmitter accepts, since its result is dereferenced unchecked. With
// the word "broadlink" alone the choice has no device, and Open searches at `discovery` instead.
TransmitterRequest Request(const std::string& transmitter, const std::string& discovery = "") {
  return {*ParseTransmitter(transmitter), 40000, discovery, "admin", ""};
}

/// The stop key's code, as the program sends it.
const PulseList kStop = ToPulseList(BuildSampleSequence("000101011110"));

/// `durations` and the space after them, as edges in µs.
std::vector<uint64_t> Edges(const std::vector<uint32_t>& durations, uint32_t space_after = 0) {
  std::vector<uint64_t> edges;
  uint64_t at = 0;
  for (uint32_t d : durations) edges.push_back(at += d);
  if (space_after) edges.push_back(at + space_after);
  return edges;
}

TEST(BroadlinkTransmitterTest, PairsThenSendsEachCodeInTheDevicesKeyAndFraming) {
  // One type from each side of TakesLengthFirst: 0x27xx takes the payload bare, 0x6539 takes it
  // after its length.
  for (const uint16_t type : {0x2737, 0x6539}) {  // an RM mini 3 of old, an RM4C mini
    SCOPED_TRACE(type);
    BroadlinkStandIn device({.type = type});
    std::ostringstream notices;
    const auto transmitter =
        BroadlinkTransmitter::Open(Request("broadlink:" + device.address()), notices);
    transmitter->Send(kStop.durations, kStop.trailing_space);
    // Read while the transmitter is still in scope, because it holds the core dump guard as a
    // member.
    EXPECT_EQ(prctl(PR_GET_DUMPABLE), 0);  // the device's key is in no core dump
    EXPECT_EQ(device.faults(), "");
    ASSERT_EQ(device.codes().size(), 1u);
    const std::vector<uint64_t> got = Edges(device.codes()[0]);
    const std::vector<uint64_t> want = Edges(kStop.durations, kStop.trailing_space);
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
      // Edges are compared, not single durations, so rounding errors that add up show: two pulses
      // each 10 µs too long put the second edge 20 µs off, which fails. The smaller is taken from
      // the larger because the values are unsigned and would wrap.
      EXPECT_LE(got[i] > want[i] ? got[i] - want[i] : want[i] - got[i], 16u) << "edge " << i;
    }
    // The whole text is compared: a device named by its address is not announced as found, so the
    // carrier notice stands alone.
    EXPECT_EQ(notices.str(), "corvane: the Broadlink device at " + device.address() +
                                 " sends at its own carrier (about 38 kHz), not at IrCarrier's "
                                 "40000 Hz\n");
  }
}

TEST(BroadlinkTransmitterTest, ADeviceThatCannotBeHadSaysWhatToDo) {
  // A refused connection comes back as a socket error, which ends the search at the first attempt;
  // silence, as in the next case, uses up every attempt.
  const std::string closed = "127.0.0.1:" + std::to_string(test::ClosedLoopbackPort(SOCK_DGRAM));
  BroadlinkStandIn silent({.answers_search = false});
  // The answer's error is a signed 16-bit number, shown in decimal and as its bit pattern: -1 is
  // 0xffff.
  BroadlinkStandIn refusing({.refuses_pairing = true});
  struct Case {
    std::string device;
    std::string message;
  } const cases[] = {
      {closed, "cannot open the Broadlink device at " + closed +
                   ": nothing answers there (connection refused): is that its address?"},
      {silent.address(), "cannot open the Broadlink device at " + silent.address() +
                             ": it does not answer (asked 2 times, 300 ms each): is it on, and "
                             "is that its address?"},
      {refusing.address(), "cannot open the Broadlink device at " + refusing.address() +
                               ": it refused to pair (error -1, 0xffff)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    std::ostringstream notices;
    const RunTimeError error = test::RunTimeErrorOf([&] {
      BroadlinkTransmitter::Open(Request("broadlink:" + c.device), notices, kShortForSilence);
    });
    EXPECT_EQ(error.fault, Fault::kNoTransmitter);
    EXPECT_EQ(error.message, c.message);
  }
}

TEST(BroadlinkTransmitterTest, ACodeRefusedOrUnansweredStopsTheRunAndIsNeverSentAgain) {
  struct Case {
    bool answers;  // with an error, or not at all
    // The wait is the default answer time plus the code's played length in whole milliseconds:
    // 1000 + 114 = 1114 ms. The refusal's -5 is 65536 - 5 = 65531, or 0xfffb.
    std::string cause;
  } const cases[] = {
      {true, "refused a code (error -5, 0xfffb)"},
      {false,
       // within the answer's second and the code's length
       "did not answer a code within 1114 ms: it may or may not have sent it, so it was not sent "
       "again; is it still on the network?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cause);
    BroadlinkStandIn::Options options;
    (c.answers ? options.refuses_codes_from : options.silent_from) = 0;
    BroadlinkStandIn device(options);
    std::ostringstream notices;
    const auto transmitter =
        BroadlinkTransmitter::Open(Request("broadlink:" + device.address()), notices);
    const RunTimeError error =
        test::RunTimeErrorOf([&] { transmitter->Send(kStop.durations, kStop.trailing_space); });
    EXPECT_EQ(error.fault, Fault::kTransmitterFailed);
    EXPECT_EQ(error.message, "the Broadlink device at " + device.address() + " " + c.cause);
    // Only silence leaves the code in doubt. A refusal is a definite answer, so the flag stays
    // false.
    EXPECT_EQ(error.code_in_doubt, !c.answers);
    EXPECT_EQ(device.codes().size(), 1u);
  }
}

TEST(BroadlinkTransmitterTest, AnAnswerCountsOnlyForThePacketItAnswers) {
  using Options = BroadlinkStandIn::Options;
  // The pairing answered late, after it was asked again: each answer is one too many for it.
  const BroadlinkTransmitter::Waits patient{milliseconds(300), 10, milliseconds(300)};
  // An answer takes 400 ms but each attempt waits 300, so the answer to the first request arrives
  // during a later attempt and is accepted, its count being among those asked. Answers to the
  // later requests can then reach Send, which must pass them over by their command and end in its
  // own timeout, 300 + 114 = 414 ms.
  const Options late{.silent_from = 0, .pairing_delay = milliseconds(400)};
  // Codes count from 0, so the third is the first refused. The second acceptance of code 1 is
  // still to be read when code 2 waits; taken for code 2's answer, it would hide the refusal.
  const Options twice{.refuses_codes_from = 2, .answers_codes_twice = true};
  // A stray refusal taken for the real answer would make Send throw, so three sends that return
  // show that the strays were passed over.
  const Options strays{.stray_answers = true};
  struct Case {
    std::string what;
    // A reference, so the options must outlive the table; that is why they are named constants
    // above.
    const Options& options;
    size_t codes;         // sent, or tried until one fails
    std::string failure;  // of the last code; empty: all went out
  } const cases[] = {
      {"late pairing answers taken for a code's", late, 1,
       "did not answer a code within 414 ms: it may or may not have sent it, so it was not sent "
       "again; is it still on the network?"},
      {"every code answered twice", twice, 3, "refused a code (error -5, 0xfffb)"},
      {"refusals of another count or command", strays, 3, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BroadlinkStandIn device(c.options);
    std::ostringstream notices;
    const auto transmitter =
        BroadlinkTransmitter::Open(Request("broadlink:" + device.address()), notices, patient);
    // Sends all codes but the last, which must go out without a throw. Writing i + 1 < codes
    // rather than i < codes - 1 keeps a count of 0 from wrapping round.
    for (size_t i = 0; i + 1 < c.codes; ++i) {
      transmitter->Send(kStop.durations, kStop.trailing_space);
    }
    if (c.failure.empty()) {
      transmitter->Send(kStop.durations, kStop.trailing_space);
    } else {
      const RunTimeError error =
          test::RunTimeErrorOf([&] { transmitter->Send(kStop.durations, kStop.trailing_space); });
      EXPECT_EQ(error.message, "the Broadlink device at " + device.address() + " " + c.failure);
    }
    EXPECT_EQ(device.codes().size(), c.codes);
  }
}

TEST(BroadlinkTransmitterTest, WhatIsNoAnswerOfAnIrBlasterIsToldAsWhatCameBack) {
  using Reply = BroadlinkStandIn::Options::SearchReply;
  BroadlinkStandIn wrong_sum({.search_reply = Reply::kWrongChecksum});
  BroadlinkStandIn truncated({.search_reply = Reply::kTruncated});
  // This reply can be seen because the search socket is not connected until the right address
  // answers; a connected one would drop it unheard.
  BroadlinkStandIn elsewhere({.search_reply = Reply::kFromAnotherPort});
  // This device and the next two answer the search properly and are turned away by type, before
  // any pairing.
  BroadlinkStandIn plug({.type = 0x2711, .name = "Kettle"});
  BroadlinkStandIn nameless({.type = 0x0000, .name = ""});
  // The literal is split because a hex escape takes in every hex digit after it, and "2" would
  // join "\x9b". That byte is a C1 control character, so the name is told as "Lamp?2J".
  BroadlinkStandIn unknown({.type = 0xffff,
                            .name = "Lamp\x9b"
                                    "2J"});
  const std::string only =
      ": it does not answer as a Broadlink device does (asked 2 times, "
      "300 ms each): only ";
  const std::string no_rm =
      ", which is no IR blaster of the RM family: name the one aimed at the "
      "deck";
  struct Case {
    const BroadlinkStandIn& device;
    std::string cause;
  } const cases[] = {
      {wrong_sum, only + "a reply whose checksum is wrong came back"},
      {truncated, only + "a reply of 48 bytes, too short for an answer to the search came back"},
      {elsewhere, only + "a reply from " + elsewhere.elsewhere_address() +
                      ", not the address asked came back"},
      {plug, ": it is a device of type 0x2711 (\"Kettle\")" + no_rm},
      {nameless, ": it is a device of type 0x0000" + no_rm},
      {unknown, ": it is a device of type 0xffff (\"Lamp?2J\")" + no_rm},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cause);
    std::ostringstream notices;
    const RunTimeError error = test::RunTimeErrorOf([&] {
      BroadlinkTransmitter::Open(Request("broadlink:" + c.device.address()), notices,
                                 kShortForSilence);
    });
    EXPECT_EQ(error.fault, Fault::kNoTransmitter);
    EXPECT_EQ(error.message, "cannot open the Broadlink device at " + c.device.address() + c.cause);
    EXPECT_EQ(c.device.codes().size(), 0u);
  }
}

TEST(BroadlinkTransmitterTest, TheWordAloneSearchesAndTakesTheOneDeviceThatAnswers) {
  BroadlinkStandIn device({.name = "Deck\x9d"
                                   "0;x\x07\x9b"
                                   "2Jremote"});
  std::ostringstream notices;
  // A search listens for its full time, here the default 2 s, even after an answer, since another
  // device may still reply.
  const auto transmitter =
      BroadlinkTransmitter::Open(Request("broadlink", device.address()), notices);
  transmitter->Send(kStop.durations, kStop.trailing_space);
  EXPECT_EQ(device.codes().size(), 1u);
  // Cuts the text off before the carrier notice, leaving the two lines the search itself writes.
  EXPECT_EQ(notices.str().substr(0, notices.str().find("corvane: the Broadlink device at")),
            "corvane: found the Broadlink device at " + device.address() +
                " (\"Deck?0;x??2Jremote\", type 0x6539)\ncorvane: Transmitter=broadlink:" +
                device.address() + " in Corvane.ini sends through it without a search\n");
}

TEST(BroadlinkTransmitterTest, ASearchThatFindsNoneOrSeveralNamesWhatAnsweredAndStops) {
  // The extra device must answer from an address of its own, because answers from the same address
  // and port count as one device.
  BroadlinkStandIn two({.more_devices = 1});
  BroadlinkStandIn none({.answers_search = false});
  struct Case {
    const BroadlinkStandIn& device;
    BroadlinkTransmitter::Waits waits;
    // Several answers give one "found a" line each; the advice on Corvane.ini and the carrier
    // notice come only after a single device is settled on.
    size_t found;  // the lines of notices
    std::string cause;
  } const cases[] = {
      {two,
       {},
       2,
       "2 answered at " + two.address() +
           ": name the one aimed at the deck with Transmitter=broadlink:HOST"},
      {none, kShortForSilence, 0,
       "none answered at " + none.address() +
           " within 300 ms: is it on, and set up on this network in the Broadlink app? Name it "
           "with Transmitter=broadlink:HOST, or set BroadlinkDiscovery to this network's "
           "broadcast address"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cause);
    std::ostringstream notices;
    const RunTimeError error = test::RunTimeErrorOf([&] {
      BroadlinkTransmitter::Open(Request("broadlink", c.device.address()), notices, c.waits);
    });
    EXPECT_EQ(error.fault, Fault::kNoTransmitter);
    // The name has no address here, as none was given and none was chosen.
    EXPECT_EQ(error.message, "cannot open the Broadlink device: " + c.cause);
    const std::string lines = notices.str();
    EXPECT_EQ(static_cast<size_t>(std::count(lines.begin(), lines.end(), '\n')), c.found) << lines;
    if (c.found > 0) {
      // rfind from position 0 tests for a prefix. It stops before the port, as either device may
      // be named first.
      EXPECT_EQ(lines.rfind("corvane: found a Broadlink device at 127.0.0.1:", 0), 0u) << lines;
    }
  }
}

}  // namespace
}  // namespace corvane
