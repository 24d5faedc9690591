// SPDX-License-Identifier: MIT
#include "transmit/host/parallel_ports.h"

#include <ieee1284.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace corvane {
namespace {

using Port = PortLibrary::Port;
using Result = PortLibrary::Result;

/// A machine as libieee1284 and its files show it; every call goes to `log`.
struct Machine {
  // The cases below fill this struct by position as well as by name, so the order of the fields
  // matters. An empty {} for a Result makes both numbers 0, which equals E1284_OK: such a call
  // succeeds.
  std::vector<Port> ports;
  Result find = {E1284_OK, 0};
  Result open = {E1284_OK, 0};
  bool raw = true;
  Result claim = {E1284_OK, 0};
  std::optional<std::string> group = "lp";
  std::optional<std::string> holder = {};
  bool answers = true;  ///< the data register keeps what is written to it
};

// Plays a Machine back to ParallelPort. The port owns this object and destroys it, at the latest
// with itself, so the calls are recorded in the test's own vector, which is still there to be
// compared afterwards.
class FakePorts final : public PortLibrary {
 public:
  FakePorts(Machine machine, std::vector<std::string>& log) : m_(std::move(machine)), log_(log) {}
  Result FindPorts(std::vector<Port>& ports) override {
    ports = m_.ports;
    return m_.find;
  }
  Result Open(size_t index, bool& raw) override {
    log_.push_back("open " + std::to_string(index));
    raw = m_.raw;
    return m_.open;
  }
  Result Claim(size_t) override {
    log_.push_back("claim");
    return m_.claim;
  }
  void WriteData(size_t, uint8_t value) override {
    log_.push_back("write " + std::to_string(value));
    latch_ = value;
  }
  // A register that nothing drives reads 0xFF here whatever was written. The probe writes 85 and
  // 170, so neither value can come back by chance.
  uint8_t ReadData(size_t) override { return m_.answers ? latch_ : 0xFF; }
  // The two words let a test tell a port that was claimed and given back from one that was merely
  // opened.
  void Close(size_t, bool claimed) override { log_.push_back(claimed ? "release" : "close"); }
  // The path is ignored: one answer serves every file, and nullopt plays a missing device file.
  std::optional<std::string> FileGroup(const std::string&) override { return m_.group; }
  std::optional<std::string> Holder(const std::string&) override { return m_.holder; }

 private:
  Machine m_;
  std::vector<std::string>& log_;
  uint8_t latch_ = 0;
};

const Port kParport0 = {"parport0", 0x378, "/dev/parport0"};
const Port kParport1 = {"parport1", 0x278, "/dev/parport1"};
// 0x378 stands at index 1 here, as it does in the list {kParport1, kParport0} of the second test,
// so both runs of that test expect "open 1".
const std::vector<Port> kGuesses = {
    {"0x278", 0x278, "/dev/port"}, {"0x378", 0x378, "/dev/port"}, {"0x3bc", 0x3bc, "/dev/port"}};

// Each row is one machine, the address asked for and the exact message, so a changed wording in
// ParallelPort::Open must be changed here too. A row sets just the fields that differ from a
// working machine.
TEST(ParallelPortTest, EveryMachineWithoutAUsablePortSaysWhy) {
  const std::string no_kernel_port =
      "no parallel port at 0x378: the kernel knows of none (if the machine has one, load its "
      "driver: sudo modprobe parport_pc ppdev)";
  const struct {
    const char* name;
    Machine machine;
    uint16_t address;
    std::string problem;
  } cases[] = {
      {"no port, guessed addresses that raw I/O cannot reach",
       {kGuesses, {}, {E1284_INIT, 0}},
       0x378,
       no_kernel_port},
      {"no port, an address libieee1284 does not guess",
       {kGuesses},
       0x3e0,
       "no parallel port at 0x3e0: the kernel knows of none"},
      {"raw I/O reaches the address, but nothing is there",
       {.ports = kGuesses, .answers = false},
       0x378,
       "no parallel port at 0x378: the kernel knows of none, and nothing answers at that "
       "address"},
      {"the kernel's port is elsewhere",
       {{kParport1}},
       0x378,
       "no parallel port at 0x378; the machine's ports are at 0x278 (parport1): set PortLPT in "
       "Corvane.ini to one of them"},
      {"the ports cannot be listed",
       {.ports = {}, .find = {E1284_SYS, ENOMEM}},
       0x378,
       "the parallel ports cannot be listed: cannot allocate memory"},
      {"the device file is not the user's",
       {{kParport0}, {}, {E1284_INIT, EACCES}},
       0x378,
       "cannot open the parallel port at 0x378 (/dev/parport0): permission denied; join the group "
       "lp (sudo adduser \"$USER\" lp) and log in again"},
      {"no device file",
       {{kParport0}, {}, {E1284_INIT, ENOENT}, true, {}, std::nullopt},
       0x378,
       "the parallel port at 0x378 (parport0) has no device file /dev/parport0: load the ppdev "
       "module (sudo modprobe ppdev)"},
      {"the printer driver holds it",
       {.ports = {kParport0}, .holder = "lp"},
       0x378,
       "the parallel port at 0x378 (parport0) is held by another driver: lp"},
      {"held when claimed",
       {{kParport0}, {}, {}, true, {E1284_SYS, EBUSY}},
       0x378,
       "the parallel port at 0x378 (parport0) is held by another driver or program"},
      {"no pin-level access",
       {.ports = {kParport0}, .raw = false},
       0x378,
       "the parallel port at 0x378 (parport0): its data lines cannot be set directly"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> log;
    std::string problem;
    // The fake is handed over for good and is gone once Open has failed; the log and the problem
    // text outlive it.
    EXPECT_EQ(ParallelPort::Open(std::make_unique<FakePorts>(c.machine, log), c.address, problem),
              nullptr);
    EXPECT_EQ(problem, c.problem);
    // Whatever was opened was closed again, and a port another driver holds is not even opened.
    const bool opened = !log.empty() && log.front().rfind("open", 0) == 0;
    // Both sides must agree: a successful open has to end in a close or release, and a failed open
    // must not be followed by one. When Open gives up before touching the port the log is empty
    // and both sides are false.
    EXPECT_EQ(opened && c.machine.open.error == E1284_OK,
              !log.empty() && (log.back() == "close" || log.back() == "release"));
    if (c.machine.holder) {
      // A holder is found by asking for its name, which leaves no trace in the log, so an empty
      // log proves that neither open nor claim was tried.
      EXPECT_TRUE(log.empty());
    }
  }
}

// Compares the whole sequence of calls, so an extra write, a missing one or a changed order fails
// the test.
TEST(ParallelPortTest, AClaimedPortTakesWritesToItsAddressAndRestsLowAtTheEnd) {
  for (const Machine& machine : {Machine{{kParport1, kParport0}}, Machine{kGuesses}}) {
    SCOPED_TRACE(machine.ports[0].device_file);
    std::vector<std::string> log;
    std::string problem;
    {
      // The inner block destroys the port before the log is compared; the final write of 0 and the
      // release come from its destructor.
      std::unique_ptr<ParallelPort> port =
          ParallelPort::Open(std::make_unique<FakePorts>(machine, log), 0x378, problem);
      ASSERT_NE(port, nullptr) << problem;
      port->Write(0x378, 0xFF, 0);
      port->Write(0x379, 0x12, 0);  // the status register is no data line
      port->Write(0x378, 0x00, 0);
    }
    std::vector<std::string> expected = {"open 1", "claim"};
    // A guessed address must first show that something keeps what is written to it.
    if (machine.ports[0].device_file == "/dev/port") {
      // 85 is 0x55 and 170 is 0xAA, so between them each data line is seen both high and low. The
      // 0 leaves the lines low after the probe.
      expected.insert(expected.end(), {"write 85", "write 170", "write 0"});
    }
    // 255 and the first 0 are the two writes to 0x378, the second 0 is the resting level set at
    // the end. The write to 0x379 would show up as "write 18".
    expected.insert(expected.end(), {"write 255", "write 0", "write 0", "release"});
    EXPECT_EQ(log, expected);
  }
}

/// A base address that no parallel port of this machine has.
uint16_t AddressWithoutPort() {
  parport_list list{};
  // If the list cannot be had, no address counts as taken and the first candidate is used; the
  // list is then neither read nor freed.
  const bool listed = ieee1284_find_ports(&list, 0) == E1284_OK;
  const auto taken = [&](uint16_t address) {
    for (int i = 0; listed && i < list.portc; ++i) {
      if (list.portv[i]->base_addr == address) return true;
    }
    return false;
  };
  // Steps from 0x2bc to 0x3bc, 0x4bc and so on until no listed port has that base.
  uint16_t address = 0x2bc;
  while (taken(address)) address = static_cast<uint16_t>(address + 0x100);
  // Freed after the search, because the lambda reads the list through a reference.
  if (listed) ieee1284_free_ports(&list);
  return address;
}

TEST(ParallelPortTest, TheMachinesLibraryFindsNoPortAtAnAddressWithoutOne) {
  const uint16_t address = AddressWithoutPort();
  std::string problem;
  EXPECT_EQ(ParallelPort::Open(SystemPortLibrary(), address, problem), nullptr);
  char hex[16];
  std::snprintf(hex, sizeof hex, "0x%x", address);
  // Compares the beginning alone, since the rest of the message depends on which ports this
  // machine has.
  EXPECT_EQ(problem.rfind("no parallel port at " + std::string(hex), 0), 0u) << problem;
}

}  // namespace
}  // namespace corvane
