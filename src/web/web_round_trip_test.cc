// SPDX-License-Identifier: MIT
// A whole disc sent from the page to the virtual deck is what corvane-sim makes of the same
// titles file and settings file: the console byte for byte, and the deck's titles.
#include <gtest/gtest.h>

#include <sstream>

#include "app/sim_command.h"
#include "testing/temp_folder.h"
#include "testing/web_harness.h"
#include "web/run_hub.h"
#include "web/web_run.h"

namespace corvane::web {
namespace {

using nlohmann::json;
using test::TempFolder;
using test::WebHarness;

/// 99 tracks of titles in several scripts and of every length up to a full line.
json WholeDisc() {
  const char* words[] = {"Píseň",  "Straße", "Łódź",      "«Quote»", "Москва",
                         "Tilde~", "A&B",    "2.5 Miles", "Long",    "…"};
  json tracks = json::array();
  for (int track = 1; track <= 99; ++track) {
    std::string title;
    for (int w = 0; w <= track % 7; ++w) title += std::string(words[(track + w) % 10]) + " ";
    if (track == 50) title = std::string(300, 'x');  // beyond what a line holds
    tracks.push_back({{"track", track}, {"title", title + std::to_string(track)}});
  }
  return {{"title", "Hits, Vol. 2 – Ľúbostná"}, {"tracks", tracks}};
}

TEST(WebRoundTripTest, AWholeDiscFromThePageGivesTheVirtualDeckWhatCorvaneSimGives) {
  TempFolder cwd(TempFolder::Use::kAsCurrentDirectory);
  cwd.Write("Corvane.ini", "; the deck in the living room\r\nCommandDelay=40\r\n");
  const WebHarness web;
  json settings = json::parse(web.Client()->Get("/api/state")->body)["settings"];
  settings["UseKeybRemoteCodes"] = "0";  // the deck's own keys, with their mode switches
  settings["ChangeTitleModeDelay"] = "500";
  ASSERT_EQ(web.Post("/api/settings", {{"settings", settings}})["status"], 200);
  const json disc = WholeDisc();
  const json run = web.SendAndWait({{"disc", disc}, {"settings", settings}});
  ASSERT_EQ(run["end"]["how"], "done") << run.dump();
  EXPECT_EQ(run["end"]["sent"], 100);

  // corvane-sim on the titles file the page downloads and the settings file it saved.
  const httplib::Result file =
      web.Client()->Post("/api/titles-file", json{{"disc", disc}}.dump(), "application/json");
  ASSERT_TRUE(file);
  cwd.Write("titles.txt", file->body);
  std::ostringstream out, err;
  ASSERT_EQ(RunSimCommand({"--json", "report.json", "titles.txt"}, out, err), 0) << err.str();
  const std::string sim = out.str();
  EXPECT_EQ(run["console"], sim.substr(0, sim.find(std::string(79, '=') + "\n")));
  const json report = json::parse(TempFolder::Contents("report.json"));
  EXPECT_EQ(run["end"]["deck"]["disc"], report["disc"]);
  EXPECT_EQ(run["end"]["deck"]["tracks"], report["tracks"]);
  EXPECT_EQ(report["tracks"].size(), 99u);
  EXPECT_EQ(run["messages"], json::array());
}

TEST(WebRoundTripTest, AStopBetweenTheReservationAndTheStartStopsThatRun) {
  TempFolder cwd(TempFolder::Use::kAsCurrentDirectory);
  RunHub hub;
  RunSetup setup;
  setup.simulate = true;
  setup.speed = 0;
  WebRun run(hub, setup);
  const SendRequest request{{"Disc", {{1, "One"}}}, {}, std::nullopt, {}};
  // A Stop of an earlier run is over with it.
  ASSERT_TRUE(hub.Reserve());
  ASSERT_TRUE(hub.RequestStop());
  run.Stop();
  EXPECT_EQ(run.Send(request, ReadSettingsBase([](Simulation&) {})).how, RunEnd::How::kEsc);
  ASSERT_TRUE(hub.Reserve());
  EXPECT_EQ(run.Send(request, ReadSettingsBase([](Simulation&) {})).how, RunEnd::How::kDone);
  EXPECT_FALSE(hub.RequestStop());  // nothing is on
}

}  // namespace
}  // namespace corvane::web
