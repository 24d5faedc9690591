// SPDX-License-Identifier: MIT
#include "remote/pulse_sender.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "platform/program_exit.h"
#include "platform/sim/simulation.h"
#include "remote/key_codes.h"
#include "remote/pulse_list.h"
#include "remote/transmitter.h"
#include "transmit/sim/transmitter_twins.h"

namespace corvane {
namespace {

/// The light of the simulated transmitter as levels over time.
class LightRecorder final : public PortDevice {
 public:
  void Write(uint16_t, uint8_t value, MachineTime when) override {
    levels.push_back({when, value});
  }
  struct Level {
    MachineTime time;
    uint8_t value;
    friend bool operator==(const Level&, const Level&) = default;
  };
  std::vector<Level> levels;
};

MachineTime Micros(uint64_t us) {
  return FromNanoseconds(static_cast<int64_t>(us) * 1000);
}

uint64_t Total(const std::vector<uint32_t>& durations) {
  return std::accumulate(durations.begin(), durations.end(), uint64_t{0});
}

struct Bench {
  Bench() {
    UseTransmitterTwins(sim);
    sim.SetInfraredReceiver(&light);
  }
  std::unique_ptr<CodeOutput> Open() { return MakeTransmitter(sim.dos(), sim.pc(), settings); }

  Simulation sim;
  TransmitterSettings settings;
  LightRecorder light;
};

TEST(PulseSenderTest, EachCodeIsOneListAfterTheCommandDelayAndTakesItsTime) {
  Bench b;
  b.settings.Transmitter = *ParseTransmitter("lirc");
  b.settings.IrCarrier = 38000;
  const auto sender = b.Open();
  sender->SendCode(StopCode);
  sender->SendCode(StopCode);
  const PulseList list = ToPulseList(BuildSampleSequence(StopCode));
  const std::vector<uint32_t>& stop = list.durations;
  const MachineTime length = Micros(Total(stop));
  // Each code takes its list's time and then its trailing space, as on the parallel port.
  const MachineTime space = Micros(list.trailing_space);
  const MachineTime second = Ms(65) + length + space + Ms(65);
  EXPECT_EQ(b.sim.transmissions(),
            (std::vector<Transmission>{{Ms(65), "/dev/lirc0", 38000, stop},
                                       {second, "/dev/lirc0", 38000, stop}}));
  EXPECT_EQ(b.sim.now(), second + length + space);
  // The light: on at each pulse, off at its end, and off at the end of the list.
  ASSERT_EQ(b.light.levels.size(), 2 * (stop.size() + 1));
  EXPECT_EQ(b.light.levels[0], (LightRecorder::Level{Ms(65), 0xFF}));
  EXPECT_EQ(b.light.levels[1], (LightRecorder::Level{Ms(65) + Micros(stop[0]), 0x00}));
  EXPECT_EQ(b.light.levels[stop.size() + 1], (LightRecorder::Level{second, 0xFF}));
  EXPECT_EQ(b.light.levels.back(), (LightRecorder::Level{second + length, 0x00}));
}

TEST(PulseSenderTest, WithoutCommandDelayTheTrailingSpaceStillSeparatesTwoCodes) {
  Bench b;
  b.settings.Transmitter = *ParseTransmitter("/dev/lirc2");
  b.settings.CommandDelay = 0;
  const auto sender = b.Open();
  sender->SendCode("1");
  sender->SendCode("1");
  const PulseList one = ToPulseList(BuildSampleSequence("1"));
  const MachineTime length = Micros(Total(one.durations));
  ASSERT_EQ(b.sim.transmissions().size(), 2u);
  EXPECT_EQ(b.sim.transmissions()[1].start, length + Micros(one.trailing_space));
  EXPECT_EQ(b.sim.transmissions()[1].device, "/dev/lirc2");
  EXPECT_TRUE(b.sim.waits().empty());
}

TEST(PulseSenderTest, AShapedCodeIsOneListOfItsFramesAfterItsPause) {
  Bench b;
  b.settings.Transmitter = *ParseTransmitter("lirc");
  const auto sender = b.Open();
  sender->SendShaped(StopCode, {2, 10, {2, 55}});
  ASSERT_EQ(b.sim.transmissions().size(), 1u);
  EXPECT_EQ(b.sim.transmissions()[0].start, Ms(10));
  EXPECT_EQ(b.sim.transmissions()[0].durations,
            ToPulseList(BuildSampleSequence(StopCode, 2)).durations);
}

TEST(PulseSenderTest, AnUnusableDeviceFailsAtOpenAndARefusedCodeIsAnError) {
  Bench missing;
  missing.settings.Transmitter = *ParseTransmitter("/dev/lirc9");
  missing.sim.FailTransmitterOpen("no such file or directory");
  try {
    missing.Open();
    ADD_FAILURE() << "opened";
  } catch (const RunTimeError& e) {
    EXPECT_EQ(e.fault, Fault::kNoTransmitter);
    EXPECT_EQ(e.message,
              "cannot open the infrared transmitter /dev/lirc9: no such file or directory");
  }

  Bench refusing;
  refusing.settings.Transmitter = *ParseTransmitter("lirc");
  refusing.sim.RefuseTransmissionsFrom(1);
  const auto sender = refusing.Open();
  sender->SendCode(StopCode);
  try {
    sender->SendCode(StopCode);
    ADD_FAILURE() << "sent";
  } catch (const RunTimeError& e) {
    EXPECT_EQ(e.fault, Fault::kTransmitterFailed);
  }
  EXPECT_EQ(refusing.sim.transmissions().size(), 1u);
}

}  // namespace
}  // namespace corvane
