// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/pc/pc_core.h"

namespace corvane {

/// What the machine tells about its parallel ports: libieee1284's port list and calls, and the
/// files around them. One seam, so that every case a machine can present is testable; the real
/// one is SystemPortLibrary. Ports are named by their index in the list.
class PortLibrary {
 public:
  struct Port {
    std::string name;  ///< "parport0", or the address for a port the kernel does not list
    uint16_t base;     ///< I/O address of the data register
    /// "/dev/parportN" for a port of the kernel's driver; "/dev/port" for one of the standard
    /// addresses that libieee1284 only guesses when the kernel lists none.
    std::string device_file;
  };
  /// The result of a call: a libieee1284 code (E1284_OK, ...) and the errno that came with it.
  struct Result {
    int error;
    int sys_errno;
  };

  virtual ~PortLibrary() = default;
  virtual Result FindPorts(std::vector<Port>& ports) = 0;
  /// Opens port `index`; `raw` tells whether its data lines can be set directly.
  virtual Result Open(size_t index, bool& raw) = 0;
  virtual Result Claim(size_t index) = 0;
  virtual void WriteData(size_t index, uint8_t value) = 0;
  virtual uint8_t ReadData(size_t index) = 0;
  /// Gives back a claimed port and closes it.
  virtual void Close(size_t index, bool claimed) = 0;
  /// The group that owns `path`; nullopt when there is no such file.
  virtual std::optional<std::string> FileGroup(const std::string& path) = 0;
  /// The driver that holds the kernel's port `name` now; nullopt when none does.
  virtual std::optional<std::string> Holder(const std::string& name) = 0;
};

/// libieee1284, the device files and /proc/sys/dev/parport.
std::unique_ptr<PortLibrary> SystemPortLibrary();

/// The parallel port whose data register the program writes, found, opened and claimed before
/// the first code. x86 I/O permission, which a port reached by raw I/O needs, belongs to the
/// thread that obtained it and to the threads it creates afterwards: so the port is opened on
/// the program's thread before the host platform starts its tick thread, and both may write it.
/// At the end the lines rest at 0x00 and the port is given back.
class ParallelPort final : public PortDevice {
 public:
  /// The port at `address`, or nullptr with `problem` saying in a user's words why it cannot be
  /// had: no port at all, a device file the user may not open (and the group to join), a port
  /// another driver holds (and which).
  static std::unique_ptr<ParallelPort> Open(std::unique_ptr<PortLibrary> library, uint16_t address,
                                            std::string& problem);
  ~ParallelPort() override;
  ParallelPort(const ParallelPort&) = delete;
  ParallelPort& operator=(const ParallelPort&) = delete;

  /// Sets the data lines for a write to the port's address; other addresses are no port's.
  void Write(uint16_t address, uint8_t value, MachineTime when) override;

 private:
  ParallelPort(std::unique_ptr<PortLibrary> library, size_t index, uint16_t address);

  std::unique_ptr<PortLibrary> library_;
  size_t index_;
  uint16_t address_;
};

/// The parallel port of a run without a transmitter: the writes go nowhere, and the codes are
/// timed exactly as on a real port.
class NoPort final : public PortDevice {
 public:
  void Write(uint16_t, uint8_t, MachineTime) override {}
};

}  // namespace corvane
