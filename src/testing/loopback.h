// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <functional>

#include "platform/program_exit.h"

namespace corvane::test {

/// A socket of `type` (SOCK_DGRAM, SOCK_STREAM) bound to an ephemeral port of 127.0.0.1, and that
/// port: the stand-in devices listen on nothing else.
inline int BoundToLoopback(int type, uint16_t& port) {
  const int fd = socket(AF_INET, type | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  port = ntohs(address.sin_port);
  return fd;
}

/// A port of 127.0.0.1 where nothing listens, for a device that is not there.
inline uint16_t ClosedLoopbackPort(int type) {
  uint16_t port;
  close(BoundToLoopback(type, port));
  return port;
}

/// The RunTimeError that `action` throws; a default one, and a test failure, when it throws
/// none.
inline RunTimeError RunTimeErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const RunTimeError& e) {
    return e;
  }
  ADD_FAILURE() << "no run-time error";
  return {};
}

}  // namespace corvane::test
