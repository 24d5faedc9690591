// SPDX-License-Identifier: MIT
#include "platform/host/tick_thread.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "platform/host/host_platform.h"
#include "remote/code_player.h"
#include "remote/frame_builder.h"
#include "testing/recording_port.h"

namespace corvane {
namespace {

TEST(TickThreadTest, EachPlayIsRecordedWithTheBitsItPutOnTheLines) {
  test::RecordingPort port;
  std::ostringstream notices;
  std::vector<PlayRecord> records;
  {
    HostPlatform::Options options;
    options.input_fd = -1;
    options.output_fd = -1;
    options.port_device = &port;
    options.notices = &notices;
    options.on_play = [&](const PlayRecord& record) { records.push_back(record); };
    HostPlatform host({}, options);
    const uint16_t port_address = 0x378;
    CodePlayer player(host.pc(), port_address);
    for (const char* code : {"000101011110", "10000010101110000110"}) {
      const SampleSequence samples = BuildSampleSequence(code);
      player.PlaySamples(samples.data(), samples.count);
    }
  }
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].ordinal, 1);
  EXPECT_EQ(records[0].bits, "000101011110");
  EXPECT_EQ(records[1].ordinal, 2);
  EXPECT_EQ(records[1].bits, "10000010101110000110");
  // Every sample took a tick of its own, whatever the lateness.
  EXPECT_GE(records[0].tick_late_ns.size(), BuildSampleSequence("000101011110").count);
}

}  // namespace
}  // namespace corvane
