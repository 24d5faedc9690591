// SPDX-License-Identifier: MIT
// corvane-web's real run: the host platform in real time, the parallel port opened on the
// program's thread, the console through the run's own descriptor, Stop as an Esc on its keyboard.
#include <ieee1284.h>

#include <gtest/gtest.h>

#include <atomic>

#include "platform/program_exit.h"
#include "testing/sim_disc.h"
#include "testing/temp_folder.h"
#include "testing/web_harness.h"

namespace corvane::web {
namespace {

using nlohmann::json;
using test::TempFolder;
using test::WebHarness;

const std::string kQuickIni = "CommandDelay=0\r\nSetNameModeDelay=0\r\n";

/// parport0 at 0x378, counting the writes of its data lines.
class CountingPorts final : public PortLibrary {
 public:
  CountingPorts(std::atomic<int>& writes, bool there) : writes_(writes), there_(there) {}
  Result FindPorts(std::vector<Port>& ports) override {
    if (there_) ports = {{"parport0", 0x378, "/dev/parport0"}};
    return {there_ ? E1284_OK : E1284_INIT, 0};
  }
  Result Open(size_t, bool& raw) override {
    raw = true;
    return {E1284_OK, 0};
  }
  Result Claim(size_t) override { return {E1284_OK, 0}; }
  void WriteData(size_t, uint8_t value) override {
    latch_ = value;
    ++writes_;
  }
  uint8_t ReadData(size_t) override { return latch_; }
  void Close(size_t, bool) override {}
  std::optional<std::string> FileGroup(const std::string&) override { return "lp"; }
  std::optional<std::string> Holder(const std::string&) override { return std::nullopt; }

 private:
  std::atomic<int>& writes_;
  bool there_;
  uint8_t latch_ = 0;
};

WebConfig ThroughPorts(std::atomic<int>& writes, bool there = true) {
  WebConfig config;
  config.run.port_library = [&writes, there] {
    return std::make_unique<CountingPorts>(writes, there);
  };
  return config;
}

const json kDisc = {{"title", "Ab"}, {"tracks", {{{"track", 1}, {"title", "C"}}}}};

TEST(WebRunTest, ARealRunWritesCorvanesConsoleThroughThePort) {
  TempFolder cwd(TempFolder::Use::kAsCurrentDirectory);
  cwd.Write("Corvane.ini", kQuickIni);
  std::atomic<int> writes{0};
  const WebHarness web(ThroughPorts(writes));
  const json run = web.SendAndWait({{"disc", kDisc}});
  EXPECT_EQ(run["end"]["how"], "done") << run.dump();
  // A busy machine may spoil a code, which the report then names after this line.
  EXPECT_EQ(run["end"]["report"][0], "corvane: done: 2 titles sent");
  const SimRun sim = test::SimulateDisc(
      "\xEF\xBB\xBF"
      "Ab\n1) C\n",
      kQuickIni);
  EXPECT_EQ(run["console"], sim.console);
  EXPECT_GT(writes.load(), 0);
}

TEST(WebRunTest, StopIsAnEscOnTheRealRunsKeyboard) {
  TempFolder cwd(TempFolder::Use::kAsCurrentDirectory);
  cwd.Write("Corvane.ini", kQuickIni);
  std::atomic<int> writes{0};
  const WebHarness web(ThroughPorts(writes));
  const json disc = {{"title", "A long disc title"}, {"tracks", json::array()}};
  ASSERT_EQ(web.Post("/api/send", {{"disc", disc}})["status"], 202);
  web.WaitUntilTyping();
  EXPECT_EQ(web.Post("/api/stop", json::object())["status"], 200);
  const json run = web.WaitForEnd(0);
  EXPECT_EQ(run["end"]["how"], "stopped");
  EXPECT_NE(run["end"]["report"][0].get<std::string>().find("with the deck's name entry left open"),
            std::string::npos)
      << run.dump();
}

TEST(WebRunTest, NoPortNoRun) {
  TempFolder cwd(TempFolder::Use::kAsCurrentDirectory);
  cwd.Write("Corvane.ini", kQuickIni);
  std::atomic<int> writes{0};
  const WebHarness web(ThroughPorts(writes, false));
  const json run = web.SendAndWait({{"disc", kDisc}});
  EXPECT_EQ(run["end"]["exit_code"], kNoTransmitterExitCode);
  EXPECT_EQ(run["end"]["sent"], 0);
  ASSERT_EQ(run["messages"].size(), 2u);
  EXPECT_EQ(run["messages"][0].get<std::string>().substr(0, 9), "corvane: ");
  EXPECT_EQ(run["messages"][1],
            "corvane-web: nothing was sent; corvane-web --simulate tries the page with the virtual "
            "deck");
  EXPECT_EQ(run["console"], "");
  EXPECT_EQ(writes.load(), 0);
}

}  // namespace
}  // namespace corvane::web
