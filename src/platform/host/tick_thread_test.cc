#include "platform/host/tick_thread.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "platform/host/host_platform.h"
#include "remote/code_player.h"
#include "remote/frame_builder.h"

namespace corvane {
namespace {

/// A port that takes the writes and forgets them.
struct NullPort final : PortDevice {
  void Write(uint16_t, uint8_t, MachineTime) override {}
};

TEST(TickThreadTest, EachPlayIsRecordedWithTheBitsItPutOnTheLines) {
  NullPort port;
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
