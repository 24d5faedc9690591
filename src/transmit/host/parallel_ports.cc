// SPDX-License-Identifier: MIT
#include "transmit/host/parallel_ports.h"

#include <ieee1284.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "platform/errno_text.h"

namespace corvane {

namespace {

using Port = PortLibrary::Port;
using Result = PortLibrary::Result;

/// The device file libieee1284 names for an address it only guesses.
constexpr const char* kGuessedDeviceFile = "/dev/port";

// The longest text, "0xffff", takes 7 bytes with its null, so it fits the 8. Digits are not
// padded: 0x378 stays "0x378".
std::string Hex(uint16_t address) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%x", address);
  return text;
}

// Such a port comes from the library's own guess and not from the kernel, so it has no driver to
// ask for a holder and needs proof that something is there.
bool Guessed(const Port& port) {
  return port.device_file == kGuessedDeviceFile;
}

bool Denied(int sys_errno) {
  return sys_errno == EACCES || sys_errno == EPERM;
}

/// Why libieee1284 refused, in words.
std::string Reason(const Result& result) {
  // Looked at before the library's code, because a denial can come with different codes and the
  // advice depends on it.
  if (Denied(result.sys_errno)) return "permission denied";
  switch (result.error) {
    case E1284_NOMEM:
      return "out of memory";
    case E1284_NOTAVAIL:
      return "its data lines cannot be set directly";
    case E1284_INVALIDPORT:
      return "it is no usable port";
    case E1284_SYS:
    case E1284_INIT:
      // An errno of 0 means that the system gave no cause, and its text would read like success.
      if (result.sys_errno != 0) return ErrnoText(result.sys_errno);
      return "it could not be set up";
    default:
      return "error " + std::to_string(result.error);
  }
}

/// "0x378 (parport0)"
std::string Where(const Port& port) {
  return Hex(port.base) + " (" + port.name + ")";
}

/// No port in the list has the address: name the kernel's ports, if it has any.
std::string NotListed(uint16_t address, const std::vector<Port>& ports) {
  std::string known;
  for (const Port& port : ports) {
    // Guessed addresses are not offered to the user. If the list holds nothing else, `known` stays
    // empty and the message says that the kernel knows of no port.
    if (Guessed(port)) continue;
    known += (known.empty() ? "" : ", ") + Where(port);
  }
  if (known.empty()) return "no parallel port at " + Hex(address) + ": the kernel knows of none";
  return "no parallel port at " + Hex(address) + "; the machine's ports are at " + known +
         ": set PortLPT in Corvane.ini to one of them";
}

// Without a known holder the sentence ends "by another driver or program"; with one it ends "by
// another driver: " and the name.
std::string HeldBy(const Port& port, const std::optional<std::string>& holder) {
  return "the parallel port at " + Where(port) + " is held by another driver" +
         (holder ? ": " + *holder : " or program");
}

/// A kernel port that could not be opened or claimed.
std::string Refused(const Port& port, const Result& result, PortLibrary& library) {
  // The checks run from the most specific cause to the general one: a busy port, then a missing
  // device file, then the error itself. Only a denial gets the advice to join the group, which is
  // why the group is looked up first.
  if (result.sys_errno == EBUSY) return HeldBy(port, library.Holder(port.name));
  const std::optional<std::string> group = library.FileGroup(port.device_file);
  if (!group) {
    return "the parallel port at " + Where(port) + " has no device file " + port.device_file +
           ": load the ppdev module (sudo modprobe ppdev)";
  }
  const std::string start = "cannot open the parallel port at " + Hex(port.base) + " (" +
                            port.device_file + "): " + Reason(result);
  if (!Denied(result.sys_errno)) return start;
  return start + "; join the group " + *group + " (sudo adduser \"$USER\" " + *group +
         ") and log in again";
}

/// A guessed address that libieee1284 could not reach.
std::string NotReached(const Port& port, const Result& result) {
  if (result.error == E1284_INIT) {
    return "no parallel port at " + Hex(port.base) +
           ": the kernel knows of none (if the machine has one, load its driver: sudo modprobe "
           "parport_pc ppdev)";
  }
  return "cannot reach the parallel port at " + Hex(port.base) + " by raw I/O: " + Reason(result);
}

/// Whether a data register reached by raw I/O keeps what is written to it, as every parallel
/// port's does; an address with nothing behind it reads back the same whatever was written.
bool Answers(PortLibrary& library, size_t index) {
  bool answers = true;
  // The two patterns are complements, so each data line has to hold both a 0 and a 1. A bus that
  // reads 0xFF whatever is written fails on the first.
  for (const uint8_t pattern : {uint8_t{0x55}, uint8_t{0xAA}}) {
    library.WriteData(index, pattern);
    answers = answers && library.ReadData(index) == pattern;
  }
  // Runs whatever the outcome, so the data lines are not left at a test pattern.
  library.WriteData(index, 0x00);
  return answers;
}

}  // namespace

// Gives null with `problem` set, or the open and claimed port with `problem` untouched. The
// library object is owned here and destroyed on each failing return, so a port that was opened is
// closed first.
std::unique_ptr<ParallelPort> ParallelPort::Open(std::unique_ptr<PortLibrary> library,
                                                 uint16_t address, std::string& problem) {
  std::vector<Port> ports;
  const Result listed = library->FindPorts(ports);
  if (listed.error != E1284_OK) {
    problem = "the parallel ports cannot be listed: " + Reason(listed);
    return nullptr;
  }
  const auto found = std::find_if(ports.begin(), ports.end(),
                                  [&](const Port& port) { return port.base == address; });
  if (found == ports.end()) {
    problem = NotListed(address, ports);
    return nullptr;
  }
  const Port& port = *found;
  // The library is addressed by position in the list that FindPorts filled, so `ports` must not be
  // sorted or filtered before this.
  const auto index = static_cast<size_t>(found - ports.begin());
  // Only a port of the kernel's can have a driver holding it.
  if (!Guessed(port)) {
    // Claiming a port that another driver holds would wait until it lets go.
    if (const std::optional<std::string> holder = library->Holder(port.name)) {
      problem = HeldBy(port, holder);
      return nullptr;
    }
  }
  bool raw = false;
  const Result opened = library->Open(index, raw);
  if (opened.error != E1284_OK) {
    problem = Guessed(port) ? NotReached(port, opened) : Refused(port, opened, *library);
    return nullptr;
  }
  // Write sets the data lines directly, so a port that opens without that ability is given up
  // again.
  if (!raw) {
    library->Close(index, false);
    problem = "the parallel port at " + Where(port) + ": its data lines cannot be set directly";
    return nullptr;
  }
  // The port must be claimed before Answers or Write touches its data lines. The flag given to
  // Close follows this: false until the claim has succeeded, true after it.
  const Result claimed = library->Claim(index);
  if (claimed.error != E1284_OK) {
    library->Close(index, false);
    problem = Refused(port, claimed, *library);
    return nullptr;
  }
  // A port listed by the kernel was found by its driver and is not probed; only a guessed address
  // gets the test patterns.
  if (Guessed(port) && !Answers(*library, index)) {
    library->Close(index, true);
    problem = "no parallel port at " + Hex(address) +
              ": the kernel knows of none, and nothing answers at that address";
    return nullptr;
  }
  return std::unique_ptr<ParallelPort>(new ParallelPort(std::move(library), index, address));
}

ParallelPort::ParallelPort(std::unique_ptr<PortLibrary> library, size_t index, uint16_t address)
    : library_(std::move(library)), index_(index), address_(address) {}

ParallelPort::~ParallelPort() {
  // Sets all data lines low while the port is still claimed; after Close it could no longer be
  // written.
  library_->WriteData(index_, 0x00);
  library_->Close(index_, true);
}

// Only the data register at the opened address is passed on: with 0x378 open, a write to 0x37a
// does nothing. The time is ignored, as the value goes out at once.
void ParallelPort::Write(uint16_t address, uint8_t value, MachineTime) {
  if (address == address_) library_->WriteData(index_, value);
}

}  // namespace corvane
