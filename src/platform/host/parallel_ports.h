#pragma once

#include <ieee1284.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <ostream>
#include <string>

#include "platform/pc/pc_core.h"

namespace corvane {

/// The machine's parallel ports, reached by the base address that the program writes to: at the
/// first write to an address the port with that base address is found, opened and claimed, and
/// from then on each write sets its data lines. When there is no such port, or it cannot be had,
/// the writes to that address go nowhere and exactly one line on `notices` says so and why. At
/// the end every port that was written rests at 0x00 and is given back.
class ParallelPorts final : public PortDevice {
 public:
  explicit ParallelPorts(std::ostream& notices);
  ~ParallelPorts() override;
  ParallelPorts(const ParallelPorts&) = delete;
  ParallelPorts& operator=(const ParallelPorts&) = delete;

  void Write(uint16_t address, uint8_t value, MachineTime when) override;

 private:
  /// The claimed port at `address`, or nullptr (after the notice) when there is none to have.
  parport* Claim(uint16_t address);
  parport* Find(uint16_t address);
  /// Why `error`, returned by libieee1284 with errno `saved_errno`, kept us from the port.
  static std::string Reason(int error, int saved_errno);
  void Notice(const std::string& line);

  std::ostream& notices_;
  std::mutex mutex_;
  parport_list list_{};
  bool listed_ = false;
  std::string list_error_;
  /// One entry per address written, claimed port or nullptr.
  std::map<uint16_t, parport*> ports_;
};

/// The parallel port of a run without a transmitter: the writes go nowhere, and the codes are
/// timed exactly as on a real port.
class NoPort final : public PortDevice {
 public:
  void Write(uint16_t, uint8_t, MachineTime) override {}
};

}  // namespace corvane
