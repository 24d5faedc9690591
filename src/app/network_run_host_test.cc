// SPDX-License-Identifier: MIT
// The program on the host in real time titles a whole disc through a network IR blaster: the
// stand-in device on 127.0.0.1 receives every code of the simulated run, in order, decoded equal
// to the twin's.

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/corvane_command.h"
#include "driver/program.h"
#include "platform/host/host_platform.h"
#include "platform/program_exit.h"
#include "platform/sim/simulation.h"
#include "testing/broadlink_stand_in.h"
#include "testing/host_options.h"
#include "testing/irtoy_stand_in.h"
#include "testing/mqtt_stand_in.h"
#include "testing/sim_disc.h"
#include "testing/tasmota_stand_in.h"
#include "testing/temp_folder.h"
#include "transmit/sim/transmitter_twins.h"

namespace corvane {
namespace {

const std::string kTitles = "Disc\r\n12) Ab\r\n";
// No waits of the settings: only the codes' own time, so that the real run is short.
const std::string kQuick = "CommandDelay=0\r\nSetNameModeDelay=0\r\nChangeTitleModeDelay=0\r\n";

struct HostRun {
  int exit_code;
  std::string err;
  std::string notices;
};

HostRun OnHost(const std::string& ini, const std::string& titles = kTitles) {
  test::TempFolder dir(test::TempFolder::Use::kAsCurrentDirectory);
  dir.Write("titles.txt", titles);
  dir.Write("Corvane.ini", ini);
  std::ostringstream err, notices;
  HostPlatform::Options options = test::Quiet();
  options.notices = &notices;
  HostPlatform host({"titles.txt"}, options);
  RunObserver no_observer;
  const int exit_code = RunCorvane(host.dos(), host.pc(), err, no_observer);
  return {exit_code, err.str(), notices.str()};
}

/// The pulse lists of the same run on the simulated PC, through the transmitter's twin.
std::vector<Transmission> Simulated(const std::string& ini, const std::string& titles = kTitles) {
  Simulation sim({"titles.txt"});
  UseTransmitterTwins(sim);
  test::TitlesAndSettings(titles, ini)(sim);
  std::ostringstream err;
  RunObserver no_observer;
  EXPECT_EQ(RunCorvane(sim.dos(), sim.pc(), err, no_observer), 0) << err.str();
  return sim.transmissions();
}

TEST(NetworkRunHostTest, TheBroadlinkDeviceGetsEveryCodeOfTheDiscAsThePreviewSendsIt) {
  test::BroadlinkStandIn device;
  const std::string ini = kQuick + "Transmitter=broadlink:" + device.address() + "\r\n";
  const HostRun run = OnHost(ini);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(device.faults(), "");
  const std::vector<Transmission> simulated = Simulated(ini);
  const std::vector<std::vector<uint32_t>> received = device.codes();
  ASSERT_EQ(received.size(), simulated.size());
  EXPECT_GT(received.size(), 10u);
  for (size_t i = 0; i < simulated.size(); ++i) {
    // The device gets the space after the code as its last off, which the program waits itself.
    std::vector<uint32_t> played = received[i];
    played.pop_back();
    EXPECT_EQ(played, simulated[i].durations) << "code " << i;
  }
}

TEST(NetworkRunHostTest, TheIrToyGetsEveryCodeOfAWholeDiscAsThePreviewSendsIt) {
  const std::string disc = "My Disc\r\n1) Intro\r\n2) Second Song\r\n3) Ab-12\r\n10) Last One\r\n";
  test::IrToyStandIn device;
  const std::string ini = kQuick + "Transmitter=irtoy:" + device.path() + "\r\n";
  const HostRun run = OnHost(ini, disc);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const std::vector<Transmission> simulated = Simulated(ini, disc);
  // The same run on a transmitter that plays every list to the microsecond.
  const std::vector<Transmission> exact = Simulated(kQuick + "Transmitter=lirc\r\n", disc);
  const std::vector<std::vector<uint32_t>> received = device.codes();
  ASSERT_EQ(received.size(), simulated.size());
  ASSERT_EQ(exact.size(), simulated.size());
  EXPECT_GT(received.size(), 50u);
  int64_t largest = 0;
  for (size_t i = 0; i < simulated.size(); ++i) {
    EXPECT_EQ(received[i], simulated[i].durations) << "code " << i;
    ASSERT_EQ(received[i].size(), exact[i].durations.size());
    int64_t got = 0, want = 0;
    for (size_t k = 0; k < exact[i].durations.size(); ++k) {
      got += received[i][k];
      want += exact[i].durations[k];
      largest = std::max(largest, std::abs(got - want));
    }
  }
  RecordProperty("largest_edge_error_us", static_cast<int>(largest));
  EXPECT_LE(largest, 11);  // half of the device's 21.33 µs
}

TEST(NetworkRunHostTest, ACtrlCOrATerminationEndsTheRunWhileADeviceHoldsItsAnswer) {
  // A device that answers a byte every 100 ms: some 4 s before it has said a word.
  test::TricklingWebServer device(
      "HTTP/1.1 200 OK\r\nContent-Length: 27\r\n\r\n{\"IRSend\":\"No protocol\"}",
      std::chrono::milliseconds(100));
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal_number);
    std::thread sender([signal_number] {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      kill(getpid(), signal_number);
    });
    const HostRun run = OnHost(kQuick + "Transmitter=tasmota:" + device.address() + "\r\n");
    sender.join();
    EXPECT_EQ(run.exit_code,
              signal_number == SIGINT ? Dos::kBreakExitCode : Dos::kSignalExitBase + signal_number)
        << run.err;
  }
}

/// A whole disc on the host through a device that takes IRsend at 38 kHz, whose codes as it read
/// them `received` gives: every code of the simulated run, in order, equal to the twin's.
void ExpectTheDiscAt38Kilohertz(
    const std::string& ini,
    const std::function<std::vector<test::TasmotaStandIn::Code>()>& received_codes) {
  const std::string at_38 = ini + "IrCarrier=38000\r\n";
  const HostRun run = OnHost(at_38);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.notices, "");
  const std::vector<Transmission> simulated = Simulated(at_38);
  const std::vector<test::TasmotaStandIn::Code> received = received_codes();
  ASSERT_EQ(received.size(), simulated.size());
  EXPECT_GT(received.size(), 10u);
  for (size_t i = 0; i < simulated.size(); ++i) {
    EXPECT_EQ(received[i].carrier_hz, 38000u);
    EXPECT_EQ(received[i].durations, simulated[i].durations) << "code " << i;
  }
}

TEST(NetworkRunHostTest, TheTasmotaDeviceGetsEveryCodeOfTheDiscAsThePreviewSendsIt) {
  test::TasmotaStandIn device({.password = "pass word"});
  ExpectTheDiscAt38Kilohertz(
      kQuick + "Transmitter=tasmota:" + device.address() + "\r\nTasmotaPassword=pass word\r\n",
      [&] { return device.codes(); });
}

TEST(NetworkRunHostTest, TheMqttGatewayGetsEveryCodeOfTheDiscAsThePreviewSendsIt) {
  test::MqttBroker broker({.user = "deck", .password = "pass word"});
  test::MqttGatewayStandIn gateway(broker, {.topic = "tasmota_ir"});
  ExpectTheDiscAt38Kilohertz(kQuick + "Transmitter=mqtt:" + broker.address() +
                                 "/tasmota_ir\r\nMqttUser=deck\r\nMqttPassword=pass word\r\n",
                             [&] { return gateway.codes(); });
}

/// corvane itself on the host, asking nothing: its exit code and stderr.
HostRun Corvane(const std::string& ini, const std::string& titles) {
  test::TempFolder dir(test::TempFolder::Use::kAsCurrentDirectory);
  dir.Write("titles.txt", titles);
  dir.Write("Corvane.ini", ini);
  std::ostringstream out, err, notices;
  CorvaneSetup setup;
  setup.out = &out;
  setup.err = &err;
  setup.platform = test::Quiet();
  setup.platform.notices = &notices;
  const int exit_code = RunCorvaneCommand({"--yes", "titles.txt"}, setup);
  return {exit_code, err.str(), notices.str()};
}

TEST(NetworkRunHostTest, AnMqttGatewayThatCannotSendOrIsLostMidRunEndsTheRunWithItsReport) {
  const std::string titles = "Disc\r\nOne\r\nTwo\r\n";
  test::MqttBroker broker;
  const std::string gateway_at = "the MQTT IR gateway " + broker.address();
  const auto preview = [&](const std::string& topic) {
    return "corvane: sending 3 titles in 24 key presses through " + gateway_at + "/" + topic +
           " takes 3.757 s\n";
  };
  test::MqttGatewayStandIn no_infrared(broker, {.topic = "plug", .has_infrared = false});
  const HostRun before =
      Corvane(kQuick + "Transmitter=mqtt:" + broker.address() + "/plug\r\n", titles);
  EXPECT_EQ(before.exit_code, kNoTransmitterExitCode);
  EXPECT_EQ(before.err, preview("plug") + "corvane: run-time error: cannot open " + gateway_at +
                            "/plug: it knows no IRsend: it needs a firmware with infrared "
                            "(tasmota-ir) and a pin set to IRsend for its LED (Configuration, "
                            "Module)\ncorvane: stopped by the error above; nothing was sent\n");
  // The broker goes away while the gateway sends the fourth code, of the disc's title.
  test::MqttGatewayStandIn gateway(broker, {.on_code = [&](size_t index) {
                                     if (index == 3) broker.Stop();
                                   }});
  const HostRun run =
      Corvane(kQuick + "Transmitter=mqtt:" + broker.address() + "/tasmota_ir\r\n", titles);
  EXPECT_EQ(run.exit_code, static_cast<int>(Fault::kTransmitterFailed));
  EXPECT_EQ(run.err, preview("tasmota_ir") + "corvane: run-time error: " + gateway_at +
                         "/tasmota_ir lost its broker while it was sent a code; it may or may not "
                         "have sent it, so it was not sent again\ncorvane: stopped by the error "
                         "above during the disc title; 0 titles of 3 sent\ncorvane: to send the "
                         "rest again: corvane --tracks 0- titles.txt\n");
  EXPECT_EQ(gateway.codes().size(), 4u);
}

}  // namespace
}  // namespace corvane
