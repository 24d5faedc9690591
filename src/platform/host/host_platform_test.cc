#include "platform/host/host_platform.h"
#include "platform/host/test_options.h"

#include <gtest/gtest.h>

#include <mutex>
#include <sstream>
#include <utility>
#include <vector>

namespace corvane {
namespace {

struct RecordingDevice final : PortDevice {
  std::mutex mutex;
  std::vector<std::pair<uint16_t, uint8_t>> writes;
  void Write(uint16_t port, uint8_t value, MachineTime) override {
    std::lock_guard lock(mutex);
    writes.emplace_back(port, value);
  }
};

TEST(HostPortTest, ARecordingDeviceTakesTheParallelPortWrites) {
  RecordingDevice device;
  HostPlatform::Options options = Quiet();
  options.port_device = &device;
  HostPlatform host({}, options);
  host.pc().Out(0x378, 0xFF);
  host.pc().Out(Pc::kTimerControlPort, 0x36);  // the system's ports are not the device's
  host.pc().Out(Pc::kInterruptControllerPort, Pc::kEndOfInterrupt);
  host.pc().Out(0x278, 0x00);
  std::lock_guard lock(device.mutex);
  const std::vector<std::pair<uint16_t, uint8_t>> expected = {{0x378, 0xFF}, {0x278, 0x00}};
  EXPECT_EQ(device.writes, expected);
}

}  // namespace
}  // namespace corvane
