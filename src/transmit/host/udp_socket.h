// SPDX-License-Identifier: MIT
#pragma once

#include <sys/socket.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "transmit/network_address.h"

namespace corvane {

/// A socket address and how long it is, as the socket calls take it.
struct SocketAddress {
  sockaddr_storage storage{};
  socklen_t length = 0;

  const sockaddr* get() const { return reinterpret_cast<const sockaddr*>(&storage); }
  /// "192.168.1.5:80", "[::1]:80".
  std::string Text() const;
};

/// The first address of `address`'s host for datagrams, or nullopt with `error` saying why
/// ("no such host").
std::optional<SocketAddress> ResolveDatagram(const NetworkAddress& address, std::string& error);

/// One datagram and where it came from.
struct Datagram {
  std::vector<uint8_t> bytes;
  SocketAddress from;
};

/// A UDP socket of the host's, closed when it goes. Failures come back as the cause in the lower
/// case of a clause ("connection refused"), for the caller's message.
class UdpSocket {
 public:
  /// A socket for `family` (AF_INET, AF_INET6), bound to an ephemeral port; allowed to send to
  /// a broadcast address when `broadcast` is set. nullopt with `error` when it cannot be had.
  static std::optional<UdpSocket> Open(int family, bool broadcast, std::string& error);
  UdpSocket(UdpSocket&& other) noexcept;
  UdpSocket& operator=(UdpSocket&&) = delete;
  UdpSocket(const UdpSocket&) = delete;
  ~UdpSocket();

  /// Takes datagrams from `peer` alone from now on, and lets the kernel tell when nothing
  /// listens there (ECONNREFUSED).
  bool Connect(const SocketAddress& peer, std::string& error);
  /// Lets the kernel tell, on a socket that is not connected, when nothing listens where it sent
  /// (ECONNREFUSED at the next receive), as a connected one does.
  bool HearErrors(std::string& error);
  /// Sends `bytes` whole to `to`, or to the connected peer without it.
  bool Send(std::span<const uint8_t> bytes, const SocketAddress* to, std::string& error);
  /// The next datagram, waiting until `deadline` at most; nullopt when none came (`error` empty)
  /// or the socket failed (`error` says why). A signal does not end the wait.
  std::optional<Datagram> Receive(std::chrono::steady_clock::time_point deadline,
                                  std::string& error);
  /// The address this socket sends from (its port, and its host once connected).
  std::optional<SocketAddress> Local() const;

 private:
  explicit UdpSocket(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace corvane
