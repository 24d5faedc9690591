// SPDX-License-Identifier: MIT
// The Tasmota sender against a stand-in device on 127.0.0.1 that reads the web commands as the
// firmware's documentation has them.

#include "transmit/host/tasmota_transmitter.h"

#include <gtest/gtest.h>
#include <sys/prctl.h>

#include <csignal>
#include <thread>

#include "platform/host/break_signal.h"
#include "platform/host/termination_signal.h"
#include "platform/program_exit.h"
#include "remote/frame_builder.h"
#include "remote/pulse_list.h"
#include "testing/loopback.h"
#include "testing/tasmota_stand_in.h"
#include "transmit/host/tasmota_command.h"

namespace corvane {
namespace {

using test::TasmotaStandIn;

// The user is "admin" in every request, but the transmitter sends it only together with a
// password.
TransmitterRequest Request(const std::string& device, uint16_t carrier_hz = 40000,
                           const std::string& password = "") {
  return {*ParseTransmitter("tasmota:" + device), carrier_hz, "", "admin", password};
}

/// The longest code the program sends: a keyboard code of twenty ones.
const PulseList kLongest = ToPulseList(BuildSampleSequence(std::string(20, '1')));
const PulseList kStop = ToPulseList(BuildSampleSequence("000101011110"));

TEST(TasmotaTransmitterTest, EachCodeGoesOutAsOneRawIrSendWithTheCarrier) {
  TasmotaStandIn device;
  // 38000 rather than the default of 40000, so a carrier that was fixed instead of taken from the
  // request would be noticed.
  const auto transmitter = TasmotaTransmitter::Open(Request(device.address(), 38000));
  transmitter->Send(kLongest.durations, kLongest.trailing_space);
  transmitter->Send(kStop.durations, kStop.trailing_space);
  const std::vector<TasmotaStandIn::Code> codes = device.codes();
  // Two, although the device was asked three times: the bare IRsend with which Open probes the
  // device is not counted as a code.
  ASSERT_EQ(codes.size(), 2u);
  EXPECT_EQ(codes[0].carrier_hz, 38000u);
  EXPECT_EQ(codes[0].durations, kLongest.durations);
  EXPECT_EQ(codes[1].durations, kStop.durations);
  // Well within the firmware's command buffer of some 700 characters.
  EXPECT_LT(TasmotaIrSend(kLongest.durations, 40000).size(), 300u);
}

TEST(TasmotaTransmitterTest, APasswordIsSentOnlyToADeviceThatHasOneAndNeverShown) {
  // The password holds a space, '&' and '=', which would break up the query if they were not
  // encoded, so the second case opens only when the encoding is right.
  struct Case {
    std::string device_password, given;
    std::string cause;  // empty: the device opens
  } const cases[] = {
      {"", "", ""},
      {"Se cr&t=1", "Se cr&t=1", ""},
      {"Se cr&t=1", "",
       "it asks for a password: set TasmotaPassword (and TasmotaUser, when it is not admin) in "
       "Corvane.ini"},
      {"Se cr&t=1", "wrong-pass",
       "it refused the user and password of TasmotaUser and TasmotaPassword"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device_password + "/" + c.given);
    // A new device for each case, so that the queries looked at below are this case's alone.
    TasmotaStandIn device({.password = c.device_password});
    const TransmitterRequest request = Request(device.address(), 40000, c.given);
    if (c.cause.empty()) {
      TasmotaTransmitter::Open(request)->Send(kStop.durations, kStop.trailing_space);
      EXPECT_EQ(device.codes().size(), 1u);
    } else {
      const RunTimeError error = test::RunTimeErrorOf([&] { TasmotaTransmitter::Open(request); });
      EXPECT_EQ(error.fault, Fault::kNoTransmitter);
      EXPECT_EQ(error.message,
                "cannot open the Tasmota device at " + device.address() + ": " + c.cause);
    }
    for (const std::string& query : device.queries()) {
      // Holds in both directions: with a password given, every query carries it, the probe of Open
      // included; with none given, no query has the parameter, even when the device asks for one.
      EXPECT_EQ(query.find("password=") != std::string::npos, !c.given.empty()) << query;
    }
  }
}

TEST(TasmotaTransmitterTest, AnAnswerThatEchoesTheRequestShowsNoPasswordAndNoCoreDumpHoldsIt) {
  // The space, '&', '=', '+' and '%' look different once encoded, so the password can come back in
  // an echo in several forms, each of which has to be hidden.
  const std::string password = "Se cr&t=1+%";
  TasmotaStandIn device(
      {.password = password, .refuses_codes_from = 0, .refusal_echoes_request = true});
  const RunTimeError error = test::RunTimeErrorOf([&] {
    const auto transmitter = TasmotaTransmitter::Open(Request(device.address(), 40000, password));
    // 0 means that the kernel writes no core dump of the process. It is checked inside the lambda
    // because it holds only while the transmitter lives.
    EXPECT_EQ(prctl(PR_GET_DUMPABLE), 0);
    transmitter->Send(kStop.durations, kStop.trailing_space);
  });
  // The error has unwound the lambda and destroyed the transmitter, so the process may be dumped
  // again.
  EXPECT_EQ(prctl(PR_GET_DUMPABLE), 1);
  // The probe of Open and then the refused code; the second is the one whose echo reaches the
  // message.
  ASSERT_EQ(device.queries().size(), 2u);
  const std::string query = device.queries().back();
  // Nine characters on is just past "password=", where the value begins as the client encoded it.
  const std::string encoded = query.substr(query.find("password=") + 9);
  // The two short forms catch a password of which only a part was hidden.
  for (const std::string& form : {password, encoded, std::string("Se+cr"), std::string("Se cr")}) {
    EXPECT_EQ(error.message.find(form), std::string::npos) << form << " in " << error.message;
  }
  // The mask has to be there: a message that dropped the answer altogether would pass the checks
  // above without showing that anything was hidden.
  EXPECT_NE(error.message.find("password=********"), std::string::npos) << error.message;
}

TEST(TasmotaTransmitterTest, AnExchangeEndsAtItsDeadlineOrAnEndingSignalWhateverTheDeviceDoes) {
  // A whole answer, at a byte every 50 ms: some 4 s.
  const std::string answer =
      "HTTP/1.1 200 OK\r\nContent-Length: 27\r\n\r\n{\"IRSend\":\"No protocol\"}....";
  // A byte every 50 ms stays well inside the 300 ms allowed for a read, so the client's own
  // timeout does not end the exchange. Only the deadline for the whole of it does, at 200 + 300 =
  // 500 ms.
  const TasmotaTransmitter::Waits waits{std::chrono::milliseconds(200),
                                        std::chrono::milliseconds(300)};
  // Both must stand before the first signal is sent, since the default action of SIGINT, SIGTERM
  // and SIGHUP is to end the process, here the test itself.
  BreakSignal break_signal;
  TerminationSignal termination;
  // 0 stands for no signal: that round runs into the deadline.
  for (const int signal_number : {0, SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal_number);
    test::TricklingWebServer device(answer, std::chrono::milliseconds(50));
    std::thread sender;
    if (signal_number != 0) {
      // Sends the signal from a second thread, because this one is blocked in Open. After 100 ms
      // the device has sent only a few bytes, so the signal comes in the middle of the exchange.
      sender = std::thread([signal_number] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        kill(getpid(), signal_number);
      });
    }
    const TransmitterRequest request = Request(device.address());
    const RunTimeError error = test::RunTimeErrorOf([&] {
      // The signal rounds use the default waits, 2 s and 2 s, so their deadline is 4 s away and
      // cannot be what ends the exchange.
      TasmotaTransmitter::Open(request, signal_number ? TasmotaTransmitter::Waits{} : waits);
    });
    if (sender.joinable()) sender.join();
    EXPECT_EQ(error.fault, Fault::kNoTransmitter);
    EXPECT_EQ(error.message,
              "cannot open the Tasmota device at " + device.address() + ": " +
                  (signal_number ? "the run was stopped while it was asked"
                                 : "it did not answer within 500 ms (200 ms to connect and 300 "
                                   "ms for its answer)"));
    // The exchange only looks at the signal and leaves it pending. It is taken below, or the next
    // round would find it and stop at once.
    EXPECT_TRUE(signal_number == 0 || EndingSignalPending());
    // Taken, as the program would at its next safe point.
    break_signal.Take();
    termination.Take();
  }
}

TEST(TasmotaTransmitterTest, ACodeThatCouldNotReachTheDeviceIsKnownNotToHaveGoneOut) {
  auto device = std::make_unique<TasmotaStandIn>();
  const std::string address = device->address();
  const auto transmitter = TasmotaTransmitter::Open(Request(address));
  // Only after Open, which needs a device that answers. From here on nothing listens at the
  // address, so the connection itself fails.
  device.reset();  // unplugged
  const RunTimeError error =
      test::RunTimeErrorOf([&] { transmitter->Send(kStop.durations, kStop.trailing_space); });
  EXPECT_EQ(error.fault, Fault::kTransmitterFailed);
  EXPECT_EQ(error.message, "the Tasmota device at " + address +
                               " could not be sent a code: cannot connect to it (is it on, and is "
                               "that its address?); the code did not go out");
  // A failed connection marks the reply as not reached, and Send then throws without doubt: the
  // caller can rely on the code not having been sent.
  EXPECT_FALSE(error.code_in_doubt);
}

TEST(TasmotaTransmitterTest, ADeviceThatCannotBeHadOrRefusesACodeSaysWhatToDo) {
  TasmotaStandIn no_infrared({.has_infrared = false});
  TasmotaStandIn refusing({.refuses_codes_from = 0});
  // Takes the password while it is being opened and refuses it from the first code on, so the 401
  // meets Send rather than Open.
  TasmotaStandIn changed({.password = "pw", .unauthorized_from = 0});
  // Its answer to a code goes far past the 4096 bytes that are read. The request had arrived by
  // then, so the message has to leave open whether the code went out.
  TasmotaStandIn talking({.padding = 1'000'000});
  const std::string closed = "127.0.0.1:" + std::to_string(test::ClosedLoopbackPort(SOCK_STREAM));

  // The fault tells which step fails: kNoTransmitter comes from Open, kTransmitterFailed from
  // Send. The case with carrier 0 is refused before the device is asked anything.
  struct Case {
    TransmitterRequest request;
    Fault fault;
    std::string message;
  } const cases[] = {
      {Request(no_infrared.address()), Fault::kNoTransmitter,
       "cannot open the Tasmota device at " + no_infrared.address() +
           ": it knows no IRsend: it needs a firmware with infrared (tasmota-ir) and a pin set "
           "to IRsend for its LED (Configuration, Module)"},
      {Request(closed), Fault::kNoTransmitter,
       "cannot open the Tasmota device at " + closed +
           ": cannot connect to it (is it on, and is that its address?)"},
      {Request(refusing.address(), 0), Fault::kNoTransmitter,
       "cannot use the Tasmota device at " + refusing.address() +
           ": it sends only on a carrier, and IrCarrier=0 asks for none: aim it at the deck's IR "
           "window with IrCarrier=40000"},
      {Request(refusing.address()), Fault::kTransmitterFailed,
       "the Tasmota device at " + refusing.address() +
           " refused a code: HTTP 200, {\"IRSend\":\"Busy\"}"},
      {Request(changed.address(), 40000, "pw"), Fault::kTransmitterFailed,
       "the Tasmota device at " + changed.address() +
           " refused the user and password of TasmotaUser and TasmotaPassword"},
      {Request(talking.address()), Fault::kTransmitterFailed,
       "the Tasmota device at " + talking.address() +
           " did not take a code: its answer is longer than an answer to a command can be (over "
           "4096 bytes): is it a Tasmota device?; it may or may not have sent it, so it was not "
           "sent again"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // Opens and sends in one go, so the same call serves the cases that fail at either step.
    const RunTimeError error = test::RunTimeErrorOf(
        [&] { TasmotaTransmitter::Open(c.request)->Send(kStop.durations, kStop.trailing_space); });
    EXPECT_EQ(error.fault, c.fault);
    EXPECT_EQ(error.message, c.message);
  }
}

}  // namespace
}  // namespace corvane
