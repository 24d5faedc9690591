// SPDX-License-Identifier: MIT
// The program on the host in real time titles a whole disc through a network IR blaster: the
// stand-in device on 127.0.0.1 receives every code of the simulated run, in order, decoded equal
// to the twin's.

#include <gtest/gtest.h>

#include <csignal>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "driver/program.h"
#include "platform/host/host_platform.h"
#include "platform/sim/simulation.h"
#include "testing/broadlink_stand_in.h"
#include "testing/host_options.h"
#include "testing/irtoy_stand_in.h"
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

TEST(NetworkRunHostTest, TheTasmotaDeviceGetsEveryCodeOfTheDiscAsThePreviewSendsIt) {
  test::TasmotaStandIn device({.password = "pass word"});
  const std::string ini = kQuick + "Transmitter=tasmota:" + device.address() +
                          "\r\nTasmotaPassword=pass word\r\nIrCarrier=38000\r\n";
  const HostRun run = OnHost(ini);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.notices, "");
  const std::vector<Transmission> simulated = Simulated(ini);
  const std::vector<test::TasmotaStandIn::Code> received = device.codes();
  ASSERT_EQ(received.size(), simulated.size());
  EXPECT_GT(received.size(), 10u);
  for (size_t i = 0; i < simulated.size(); ++i) {
    EXPECT_EQ(received[i].carrier_hz, 38000u);
    EXPECT_EQ(received[i].durations, simulated[i].durations) << "code " << i;
  }
}

}  // namespace
}  // namespace corvane
