// A code played in real time on the host platform, through the program's own player.

#include <gtest/gtest.h>

#include <algorithm>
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

}  // namespace
}  // namespace corvane
