// SPDX-License-Identifier: MIT
#pragma once

#include "platform/host/host_platform.h"
#include "transmit/host/host_transmitters.h"

namespace corvane::test {

/// Options for a host platform in a test: keyboard and console on the given descriptors (-1:
/// none), the host's transmitters, everything else as a user gets it.
inline HostPlatform::Options Io(int input_fd, int output_fd) {
  HostPlatform::Options options;
  options.input_fd = input_fd;
  options.output_fd = output_fd;
  options.transmitters = HostTransmitters{};
  return options;
}

/// No keyboard, no console.
inline HostPlatform::Options Quiet() {
  return Io(-1, -1);
}

}  // namespace corvane::test
