// SPDX-License-Identifier: MIT
// The MQTT IR gateway's sender through Debian's mosquitto broker on 127.0.0.1, against a stand-in
// gateway that reads the commands as the firmware's documentation has them.

#include "transmit/host/mqtt_transmitter.h"

#include <gtest/gtest.h>
#include <sys/prctl.h>

#include "platform/program_exit.h"
#include "remote/frame_builder.h"
#include "remote/pulse_list.h"
#include "testing/loopback.h"
#include "testing/mqtt_stand_in.h"

namespace corvane {
namespace {

using test::MqttBroker;
using test::MqttGatewayStandIn;

constexpr char kPassword[] = "Se cr&t=1";

// Builds a request as the program would from its options; `device` comes without the "mqtt:" that
// ParseTransmitter expects. By default there is no user, no password and no TLS.
TransmitterRequest Request(const std::string& device, const std::string& user = "",
                           const std::string& password = "", bool tls = false,
                           uint16_t carrier_hz = 40000) {
  return {*ParseTransmitter("mqtt:" + device), carrier_hz, "", "admin", "", user, password, tls};
}

/// A short wait for a gateway that does not answer, where no answer is to come.
constexpr MqttTransmitter::Waits kQuick{.connect = std::chrono::milliseconds(3000),
                                        .answer = std::chrono::milliseconds(300)};

// The two lists differ, so codes that arrive mixed up or in the wrong order show in the
// comparisons.
const PulseList kLongest = ToPulseList(BuildSampleSequence(std::string(20, '1')));
const PulseList kStop = ToPulseList(BuildSampleSequence("000101011110"));

TEST(MqttTransmitterTest, EachCodeGoesOutAsOneRawIrSendWithTheCarrierAndThePasswordIsKept) {
  MqttBroker broker({.user = "deck", .password = kPassword});
  // Results of other commands on its topic are no answer to a code.
  MqttGatewayStandIn gateway(broker, {.topic = "living/ir", .chatters = true});
  // Read beforehand, so that the check at the end compares with the state this process really had
  // instead of assuming a value.
  const int dumpable = prctl(PR_GET_DUMPABLE);
  {
    // 38000 differs from the helper's default of 40000, which shows that the carrier comes from
    // the request. The topic holds a slash, so only the first one in the device may separate it
    // from the address.
    const auto transmitter = MqttTransmitter::Open(
        Request(broker.address() + "/living/ir", "deck", kPassword, false, 38000));
    // No core dump while the password is held.
    EXPECT_EQ(prctl(PR_GET_DUMPABLE), 0);
    transmitter->Send(kLongest.durations, kLongest.trailing_space);
    transmitter->Send(kStop.durations, kStop.trailing_space);
  }
  // The transmitter is destroyed at the end of the block above, and only then may the process be
  // dumpable again as before.
  EXPECT_EQ(prctl(PR_GET_DUMPABLE), dumpable);
  const std::vector<MqttGatewayStandIn::Code> codes = gateway.codes();
  // Exactly two: the empty IRsend with which Open asks the gateway is not counted as a code.
  // ASSERT stops the test here, as the lines below index the list.
  ASSERT_EQ(codes.size(), 2u);
  EXPECT_EQ(codes[0].carrier_hz, 38000u);
  EXPECT_EQ(codes[0].durations, kLongest.durations);
  EXPECT_EQ(codes[1].durations, kStop.durations);
}

TEST(MqttTransmitterTest, WhatStopsTheOpeningIsSaidAndNothingIsSent) {
  MqttBroker open_broker;
  MqttBroker locked_broker({.user = "deck", .password = kPassword});
  // This gateway works, so the cases on its topic "ir" fail only for the reason each one sets up,
  // such as TLS or the carrier.
  MqttGatewayStandIn gateway(open_broker, {.topic = "ir"});
  MqttGatewayStandIn locked_gateway(locked_broker, {.topic = "ir"});
  // This one answers, but without knowing IRsend, while the next hears commands and stays silent;
  // the two must lead to different advice.
  MqttGatewayStandIn no_infrared(open_broker, {.topic = "plug", .has_infrared = false});
  MqttGatewayStandIn silent(open_broker, {.topic = "mute", .answers = false});
  {
    // A gateway gone: the broker keeps its last word, as the firmware's will sets it.
    MqttGatewayStandIn gone(open_broker, {.topic = "gone"});
  }
  // Nothing listens on this port, so the connection is refused at once rather than timing out.
  const std::string closed = "127.0.0.1:" + std::to_string(test::ClosedLoopbackPort(SOCK_STREAM));
  // A case that names no waits gets the defaults. Those that must wait out a missing answer take
  // kQuick, so each costs 300 ms of waiting instead of 2000.
  const struct {
    TransmitterRequest request;
    std::string message;
    MqttTransmitter::Waits waits = {};
  } cases[] = {
      {Request("127.0.0.1"),
       "cannot open the MQTT IR gateway 127.0.0.1: \"127.0.0.1\" is no broker and gateway topic "
       "(HOST/TOPIC or HOST:PORT/TOPIC, the topic without + or #)"},
      {Request(open_broker.address() + "/a+b"), "is no broker and gateway topic"},
      {Request(closed + "/ir"), "cannot connect to its broker " + closed +
                                    ": connection refused (is the broker running, and is "
                                    "that its address?)"},
      {Request(locked_broker.address() + "/ir", "deck", "wrong"),
       "the broker refused the user and password of MqttUser and MqttPassword"},
      {Request(locked_broker.address() + "/ir"),
       "the broker lets in only the users it knows: set MqttUser and MqttPassword in Corvane.ini"},
      {Request(open_broker.address() + "/ir", "", "", true),
       "(does it take TLS on that port, with a certificate the system trusts?)"},
      {Request(open_broker.address() + "/nobody"),
       "no gateway answers on topic nobody within 300 ms (is it on, connected to this broker, "
       "and is its Topic nobody?)",
       kQuick},
      {Request(open_broker.address() + "/mute"), "no gateway answers on topic mute", kQuick},
      {Request(open_broker.address() + "/gone"),
       "it is offline: its last word on tele/gone/LWT is \"Offline\"", kQuick},
      {Request(open_broker.address() + "/plug"), "it knows no IRsend"},
      {Request(open_broker.address() + "/ir", "", "", false, 0), "it sends only on"},
  };
  for (const auto& c : cases) {
    const RunTimeError error =
        test::RunTimeErrorOf([&] { MqttTransmitter::Open(c.request, c.waits); });
    EXPECT_EQ(error.fault, Fault::kNoTransmitter) << c.message;
    // Most cases give only the telling part of the message, so it is searched for and not compared
    // whole.
    EXPECT_NE(error.message.find(c.message), std::string::npos) << error.message;
    // "wrong" is the password of one case above; no expected message holds that word, so the check
    // can run for all of them.
    EXPECT_EQ(error.message.find("wrong"), std::string::npos) << error.message;
  }
  // Opening may ask the gateway but must not make it send, even where the opening gets as far as
  // the question.
  EXPECT_TRUE(gateway.codes().empty());
  EXPECT_TRUE(locked_gateway.codes().empty());
}

TEST(MqttTransmitterTest, ACodeRefusedOrALostBrokerStopsTheRunAndNoCodeIsSentTwice) {
  {
    MqttBroker broker;
    // Codes count from 0, so the first is taken and the second refused.
    MqttGatewayStandIn gateway(broker, {.refuses_codes_from = 1});
    const auto transmitter = MqttTransmitter::Open(Request(broker.address() + "/tasmota_ir"));
    transmitter->Send(kStop.durations, kStop.trailing_space);
    const RunTimeError error =
        test::RunTimeErrorOf([&] { transmitter->Send(kStop.durations, kStop.trailing_space); });
    EXPECT_EQ(error.fault, Fault::kTransmitterFailed);
    EXPECT_EQ(error.message, "the MQTT IR gateway " + broker.address() +
                                 "/tasmota_ir refused a code: {\"IRSend\":\"Busy\"}");
    // The accepted code and the refused one; sending the refused code again would make it 3.
    EXPECT_EQ(gateway.codes().size(), 2u);
  }
  {
    MqttBroker broker;
    // The broker goes away while the gateway sends the second code.
    MqttGatewayStandIn gateway(broker, {.on_code = [&](size_t index) {
                                 // Index 1 is the second code: the gateway has received it, but
                                 // its answer can no longer reach the sender.
                                 if (index == 1) broker.Stop();
                               }});
    const auto transmitter = MqttTransmitter::Open(Request(broker.address() + "/tasmota_ir"));
    transmitter->Send(kStop.durations, kStop.trailing_space);
    const RunTimeError lost =
        test::RunTimeErrorOf([&] { transmitter->Send(kStop.durations, kStop.trailing_space); });
    EXPECT_EQ(lost.fault, Fault::kTransmitterFailed);
    EXPECT_NE(lost.message.find("lost its broker while it was sent a code; it may or may not "
                                "have sent it, so it was not sent again"),
              std::string::npos)
        << lost.message;
    // The loss is remembered, so this third code is refused before it is published, and its
    // message says for certain that it was not sent.
    const RunTimeError after =
        test::RunTimeErrorOf([&] { transmitter->Send(kStop.durations, kStop.trailing_space); });
    EXPECT_NE(after.message.find("lost its broker before a code"), std::string::npos);
    // Still the two codes from before: neither the lost one nor the one after it reached the
    // gateway again.
    EXPECT_EQ(gateway.codes().size(), 2u);
  }
}

}  // namespace
}  // namespace corvane
