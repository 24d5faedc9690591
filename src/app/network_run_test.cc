// SPDX-License-Identifier: MIT
// Whole runs through the network IR blasters' twins: the deck gets what it gets from the
// parallel port, the Broadlink device's codes on its own grid of time, and the preview says where
// the codes go.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/preview.h"
#include "app/sim_run.h"
#include "driver/program.h"
#include "platform/program_exit.h"
#include "testing/sim_disc.h"
#include "transmit/sim/transmitter_twins.h"

namespace corvane {
namespace {

using test::SimulateDisc;

// The double A puts two equal codes in a row, the case in which a deck that hears no pause between
// them counts a single press.
const std::string kTitles = "Disc\r\nOne AA\r\n123) Zz 9\r\n";

/// Each press's key and how many frames of it the deck read.
std::vector<std::pair<deck::DeckKey, int>> Keys(const SimRun& run) {
  std::vector<std::pair<deck::DeckKey, int>> keys;
  // Start times are left out, so runs whose codes begin at different moments still compare equal.
  for (const auto& press : run.presses) keys.emplace_back(press.key, press.frames);
  return keys;
}

/// The edges of a pulse list, in microseconds from its start.
std::vector<uint64_t> Edges(const std::vector<uint32_t>& durations) {
  std::vector<uint64_t> edges;
  uint64_t at = 0;
  // Each edge is the sum of the durations up to it, so {100, 50, 200} gives 100, 150, 350. The
  // start at 0 is not listed, which keeps one edge per duration.
  for (uint32_t d : durations) edges.push_back(at += d);
  return edges;
}

TEST(NetworkRunTest, TheDeckGetsWhatTheParallelPortGivesIt) {
  for (const char* transmitter : {"broadlink:127.0.0.1", "tasmota:127.0.0.1",
                                  "mqtt:127.0.0.1/tasmota_ir", "irtoy:/dev/ttyACM0"}) {
    SCOPED_TRACE(transmitter);
    // The 30 ms pause keeps equal codes apart as separate presses; without it the two As of the
    // first track would merge into one.
    const std::string ini = "CommandDelay=30\r\n";
    const SimRun port = SimulateDisc(kTitles, ini);
    const SimRun network = SimulateDisc(kTitles, ini + "Transmitter=" + transmitter + "\r\n");
    EXPECT_EQ(network.exit_code, 0);
    EXPECT_EQ(network.console, port.console);
    EXPECT_EQ(network.track_titles, port.track_titles);
    EXPECT_EQ(network.disc_title, port.disc_title);
    EXPECT_EQ(Keys(network), Keys(port));
    EXPECT_TRUE(network.deck_warnings.empty());
  }
}

TEST(NetworkRunTest, TheBroadlinkTwinPlaysEachEdgeOnTheDevicesUnitsTheTasmotaTwinAsGiven) {
  Simulation lirc_sim({"titles.txt"}), broadlink_sim({"titles.txt"}), tasmota_sim({"titles.txt"});
  const auto run = [](Simulation& sim, const std::string& transmitter) {
    UseTransmitterTwins(sim);
    test::TitlesAndSettings("Disc\r\n", "Transmitter=" + transmitter + "\r\n")(sim);
    std::ostringstream err;
    RunObserver none;
    EXPECT_EQ(RunCorvane(sim.dos(), sim.pc(), err, none), 0) << err.str();
  };
  run(lirc_sim, "lirc");
  run(broadlink_sim, "broadlink:127.0.0.1");
  run(tasmota_sim, "tasmota:127.0.0.1");
  // The lirc run is the reference. The Tasmota durations must equal it one by one, but Broadlink
  // is compared by edges: with each edge rounded by itself, a duration between two of them can be
  // off by up to a whole unit, 30.5 µs, while no edge is off by more than half.
  const auto& lists = lirc_sim.transmissions();
  ASSERT_EQ(broadlink_sim.transmissions().size(), lists.size());
  for (size_t i = 0; i < lists.size(); ++i) {
    EXPECT_EQ(tasmota_sim.transmissions()[i].durations, lists[i].durations);
    const std::vector<uint64_t> want = Edges(lists[i].durations);
    const std::vector<uint64_t> got = Edges(broadlink_sim.transmissions()[i].durations);
    ASSERT_EQ(got.size(), want.size());
    bool moved = false;
    // The limit is 16 because half a unit is 15.26 µs and the lists hold whole microseconds. The
    // values are unsigned, so the smaller is taken from the larger; the other order would wrap to
    // a huge number.
    for (size_t e = 0; e < want.size(); ++e) {
      // 2^-15 s units: each edge within half of one (15.3 µs) of its time.
      EXPECT_LE(got[e] > want[e] ? got[e] - want[e] : want[e] - got[e], 16u) << i << ":" << e;
      // One shifted edge per code is enough. Without this check a twin that passed the list on
      // unchanged would meet the tolerance above.
      moved = moved || got[e] != want[e];
    }
    EXPECT_TRUE(moved) << "code " << i << " is not on the device's grid";
  }
}

TEST(NetworkRunTest, ATasmotaDeviceCannotSendUnmodulatedInThePreviewAsOnTheHost) {
  std::ostringstream err;
  const SimRun run = RunOnVirtualDeck(
      {"titles.txt"}, err, nullptr,
      test::TitlesAndSettings(kTitles, "Transmitter=tasmota:10.0.0.7\r\nIrCarrier=0\r\n"));
  EXPECT_EQ(run.exit_code, static_cast<int>(Fault::kNoTransmitter));
  EXPECT_EQ(err.str(),
            "corvane: run-time error: cannot use the Tasmota device at 10.0.0.7: it sends only on "
            "a carrier, and IrCarrier=0 asks for none: aim it at the deck's IR window with "
            "IrCarrier=40000\n");
  // The refusal has to come before the first code, the stop, goes out, so the deck must not have
  // seen even that press.
  EXPECT_TRUE(run.presses.empty());
}

TEST(NetworkRunTest, ThePreviewSaysThroughWhatTheCodesGoOut) {
  struct Case {
    std::string ini;
    std::string through;  // what stands between the key presses and the time
  } const cases[] = {
      {"", " "},
      {"Transmitter=lirc\r\n", " through the infrared transmitter /dev/lirc0 "},
      {"Transmitter=broadlink:192.168.1.5\r\n", " through the Broadlink device at 192.168.1.5 "},
      {"Transmitter=broadlink\r\n",
       " through the Broadlink device that answers at 255.255.255.255 "},
      {"Transmitter=tasmota:ir.local\r\n", " through the Tasmota device at ir.local "},
      {"Transmitter=mqtt:broker.local/ir\r\n", " through the MQTT IR gateway broker.local/ir "},
      {"Transmitter=irtoy:/dev/ttyACM0\r\n", " through the IR Toy at /dev/ttyACM0 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ini);
    const Preview preview =
        MakePreview({"titles.txt"}, {}, test::TitlesAndSettings("Disc\r\n", c.ini));
    const std::string text = PreviewText(preview);
    // Cuts out the text between two fixed phrases: "24 key presses through X takes 3.757 s" gives
    // " through X ". The parallel port adds no words, so a single space is left.
    const size_t presses_end = text.find(" key presses") + std::string(" key presses").size();
    const size_t takes = text.find("takes ");
    EXPECT_EQ(text.substr(presses_end, takes - presses_end), c.through) << text;
  }
}

}  // namespace
}  // namespace corvane
