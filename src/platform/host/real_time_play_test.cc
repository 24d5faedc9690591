// SPDX-License-Identifier: MIT
// A code played in real time on the host platform, through the program's own player.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "platform/host/host_platform.h"
#include "remote/code_player.h"
#include "remote/frame_builder.h"
#include "remote/key_codes.h"
#include "testing/host_options.h"
#include "testing/recording_port.h"

namespace corvane {
namespace {

using test::Quiet;

constexpr uint16_t kPort = 0x378;

TEST(RealTimePlayTest, StopCodeReachesThePortWholeAndInOrder) {
  test::RecordingPort port;
  HostPlatform::Options options = Quiet();
  options.port_device = &port;
  HostPlatform host({}, options);
  CodePlayer player(host.pc(), kPort);
  const SampleSequence sequence = BuildSampleSequence(StopCode);
  ASSERT_EQ(sequence.count, 234);

  player.PlaySamples(sequence.data(), sequence.count);

  // Ticks at the old rate before the play and after its last sample write 0x00 as well; between
  // them the samples come exactly once each, in order.
  std::vector<uint8_t> written = port.ValuesTo(kPort);
  const auto first = std::find(written.begin(), written.end(), MarkSample);
  ASSERT_NE(first, written.end());
  ASSERT_GE(written.end() - first, 234);
  EXPECT_EQ(std::vector<uint8_t>(first, first + 234),
            std::vector<uint8_t>(sequence.data(), sequence.data() + 234));
  EXPECT_TRUE(std::all_of(first + 234, written.end(), [](uint8_t v) { return v == SpaceSample; }));
  EXPECT_EQ(written.back(), SpaceSample);
  EXPECT_EQ(host.pc().GetVector(Pc::kTimerVector), host.core().bios_timer_vector());
  EXPECT_EQ(host.core().timer_state().divisor, 65536u);
}

/// A port whose first write of a mark's end (the line going low after being high) takes 2 ms
/// before it returns, as a port library that holds a write back does.
class SlowPort final : public PortDevice {
 public:
  void Write(uint16_t, uint8_t value, MachineTime) override {
    if (high_ && value == SpaceSample && !slowed_) {
      slowed_ = true;
      const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(2);
      while (std::chrono::steady_clock::now() < until) {
      }
    }
    high_ = value != SpaceSample;
  }

 private:
  bool high_ = false;
  bool slowed_ = false;
};

TEST(RealTimePlayTest, ALevelChangeIsTimedWhenThePortWriteReturned) {
  SlowPort port;
  HostPlatform::Options options = Quiet();
  options.port_device = &port;
  HostPlatform host({}, options);
  CodePlayer player(host.pc(), kPort);
  const SampleSequence sequence = BuildSampleSequence(StopCode);
  player.PlaySamples(sequence.data(), sequence.count);
  const std::vector<PlayedChange>& changes = player.line_changes();
  ASSERT_GE(changes.size(), 2u);
  // The start mark lasts four units and the two milliseconds its end took to be written; its
  // start may have come late, by less than two units.
  const MachineTime unit = CodePlayer::SampleDivisor * kUnitsPerCycle;
  EXPECT_GE(changes[1].time - changes[0].time, 2 * unit + 2 * kUnitsPerMillisecond);
}

long VoluntarySwitchesOfThisThread() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_nvcsw;
}

TEST(RealTimePlayTest, TheProgramsThreadWakesAtThePlaysEndNotAtEveryTick) {
  HostPlatform::Options options = Quiet();
  test::RecordingPort port;
  options.port_device = &port;
  HostPlatform host({}, options);
  CodePlayer player(host.pc(), kPort);
  const SampleSequence sequence = BuildSampleSequence(StopCode);
  const long before = VoluntarySwitchesOfThisThread();
  player.PlaySamples(sequence.data(), sequence.count);
  // 234 ticks; a thread woken by each would switch about as often. Taking the core's lock may
  // block now and then, and the port's writes land beside it.
  EXPECT_LT(VoluntarySwitchesOfThisThread() - before, 40) << "switches";
  EXPECT_EQ(player.line_changes().size(), 2u * 3 * (1 + 12));
}

}  // namespace
}  // namespace corvane
