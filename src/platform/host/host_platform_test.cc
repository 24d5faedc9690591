#include "platform/host/host_platform.h"
#include "testing/host_options.h"
#include "testing/recording_port.h"

#include <ieee1284.h>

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

/// A base address that no parallel port of this machine has.
uint16_t AddressWithoutPort() {
  parport_list list{};
  const bool listed = ieee1284_find_ports(&list, 0) == E1284_OK;
  const auto taken = [&](uint16_t address) {
    for (int i = 0; listed && i < list.portc; ++i) {
      if (list.portv[i]->base_addr == address) return true;
    }
    return false;
  };
  uint16_t address = 0x2bc;
  while (taken(address)) address = static_cast<uint16_t>(address + 0x100);
  if (listed) ieee1284_free_ports(&list);
  return address;
}

TEST(HostPortTest, NoPortAtTheAddressIsSaidOnceAndTheProgramRunsOn) {
  const uint16_t address = AddressWithoutPort();
  std::ostringstream notices;
  HostPlatform::Options options = Quiet();
  options.notices = &notices;
  {
    HostPlatform host({}, options);
    host.pc().Out(address, 0xFF);
    host.pc().Out(address, 0x00);
    host.pc().Out(address, 0xFF);
  }
  std::ostringstream hex;
  hex << std::hex << address;
  EXPECT_EQ(notices.str(),
            "corvane: no parallel port at 0x" + hex.str() + "; the codes go nowhere\n");
}

}  // namespace
}  // namespace corvane
