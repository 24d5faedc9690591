#include "remote/remote_sender.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/sim/simulation.h"
#include "remote/frame_builder.h"
#include "remote/key_codes.h"
#include "remote/sample_test_support.h"

namespace corvane {
namespace {

using namespace sample_testing;

struct Bench {
  Simulation sim;
  Settings settings;
  CodePlayer player{sim.pc(), settings};
  RemoteSender sender{sim.dos(), settings, player};

  /// When each wait began.
  std::vector<MachineTime> WaitStarts() const {
    std::vector<MachineTime> starts;
    for (const Simulation::Wait& w : sim.waits()) starts.push_back(w.start);
    return starts;
  }
  /// When each play began: the sample rate's high byte completes the timer's programming.
  std::vector<MachineTime> PlayStarts() const {
    std::vector<MachineTime> starts;
    for (const PortWrite& w : sim.port_log()) {
      if (w.port == Pc::kTimerChannel0Port && w.value == 0x02) starts.push_back(w.time);
    }
    return starts;
  }
};

TEST(RemoteSenderTest, WaitsTheCommandDelayBeforeEveryCodeARepeatedOneIncluded) {
  Bench b;
  b.settings.CommandDelay = 65;
  b.sender.SendCode(StopCode);
  b.sender.SendCode(StopCode);
  b.sender.SendCode(NameModeCode);
  const MachineTime stop = 234 * kSamplePeriod;
  const MachineTime name_mode = 240 * kSamplePeriod;
  const MachineTime delay = Ms(65);
  EXPECT_EQ(b.WaitStarts(), (std::vector<MachineTime>{0, delay + stop, 2 * (delay + stop)}));
  for (const Simulation::Wait& w : b.sim.waits()) EXPECT_EQ(w.ms, 65);
  EXPECT_EQ(b.PlayStarts(),
            (std::vector<MachineTime>{delay, 2 * delay + stop, 3 * delay + 2 * stop}));
  EXPECT_EQ(b.sim.now(), 3 * delay + 2 * stop + name_mode);

  std::vector<uint8_t> expected = Samples(BuildSampleSequence(StopCode));
  expected.insert(expected.end(), expected.begin(), expected.end());
  const std::vector<uint8_t> name = Samples(BuildSampleSequence(NameModeCode));
  expected.insert(expected.end(), name.begin(), name.end());
  EXPECT_EQ(Values(WritesTo(b.sim.port_log(), b.settings.PortLPT)), expected);
}

TEST(RemoteSenderTest, NoWaitWhenTheCommandDelayIsZero) {
  Bench b;
  b.settings.CommandDelay = 0;
  b.sender.SendCode("1");
  EXPECT_TRUE(b.sim.waits().empty());
  EXPECT_EQ(b.PlayStarts(), std::vector<MachineTime>{0});
  EXPECT_EQ(b.sim.now(), 153 * kSamplePeriod);
}

}  // namespace
}  // namespace corvane
