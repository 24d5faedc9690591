// SPDX-License-Identifier: MIT
#include "platform/host/host_platform.h"
#include "testing/host_options.h"
#include "testing/recording_port.h"

#include <gtest/gtest.h>

#include <sstream>
#include <utility>
#include <vector>

namespace corvane {
namespace {

using test::Quiet;

TEST(HostPortTest, ARecordingDeviceTakesTheParallelPortWrites) {
  test::RecordingPort device;
  HostPlatform::Options options = Quiet();
  options.port_device = &device;
  HostPlatform host({}, options);
  host.pc().Out(0x378, 0xFF);
  host.pc().Out(Pc::kTimerControlPort, 0x36);  // the system's ports are not the device's
  host.pc().Out(Pc::kInterruptControllerPort, Pc::kEndOfInterrupt);
  host.pc().Out(0x278, 0x00);
  const std::vector<std::pair<uint16_t, uint8_t>> expected = {{0x378, 0xFF}, {0x278, 0x00}};
  EXPECT_EQ(device.writes(), expected);
}

}  // namespace
}  // namespace corvane
