// SPDX-License-Identifier: MIT
#include "transmit/host/udp_socket.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/errno_text.h"

namespace corvane {

namespace {

// Wraps a UDP socket for the host: resolving a name, opening, sending, and receiving up to a
// deadline. A SocketAddress carries its storage together with the length the kernel filled in, so
// one from ResolveDatagram, Receive or Local can go straight back into Connect or Send. The
// descriptor has one owner at a time, and failures turn errno into text at once, before another
// call can overwrite it. The buffer size below exceeds the largest UDP payload over IPv4 (65507
// bytes), so Receive does not truncate a datagram.
constexpr size_t kLargestDatagram = 65536;

}  // namespace

std::string SocketAddress::Text() const {
  char host[INET6_ADDRSTRLEN] = "";
  uint16_t port = 0;
  if (storage.ss_family == AF_INET) {
    const auto* in = reinterpret_cast<const sockaddr_in*>(&storage);
    inet_ntop(AF_INET, &in->sin_addr, host, sizeof host);
    port = ntohs(in->sin_port);
    return std::string(host) + ":" + std::to_string(port);
  }
  // Whatever is not AF_INET is read as IPv6; the brackets keep the colons of the address apart
  // from the one before the port.
  const auto* in6 = reinterpret_cast<const sockaddr_in6*>(&storage);
  inet_ntop(AF_INET6, &in6->sin6_addr, host, sizeof host);
  port = ntohs(in6->sin6_port);
  std::string text;
  text.append("[").append(host).append("]:").append(std::to_string(port));
  return text;
}

std::optional<SocketAddress> ResolveDatagram(const NetworkAddress& address, std::string& error) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_DGRAM;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const std::string port = std::to_string(address.port);
  const int result = getaddrinfo(address.host.c_str(), port.c_str(), &hints, &found);
  if (result != 0) {
    // EAI_SYSTEM means the cause is in errno; the other codes have their text in gai_strerror.
    error = result == EAI_SYSTEM ? ErrnoText(errno) : ErrnoText(gai_strerror(result));
    return std::nullopt;
  }
  SocketAddress resolved;
  // The address must be copied out before freeaddrinfo releases the list it points into.
  std::memcpy(&resolved.storage, found->ai_addr, found->ai_addrlen);
  resolved.length = found->ai_addrlen;
  freeaddrinfo(found);
  return resolved;
}

std::optional<UdpSocket> UdpSocket::Open(int family, bool broadcast, std::string& error) {
  const int fd = socket(family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    error = ErrnoText(errno);
    return std::nullopt;
  }
  // From here the object owns the descriptor, so the early return below closes it.
  UdpSocket udp(fd);
  const int on = 1;
  if (broadcast && setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0) {
    error = ErrnoText(errno);
    return std::nullopt;
  }
  return udp;
}

// Leaves -1 behind, which the destructor skips; otherwise the moved-from socket would close a
// descriptor the new one still uses.
UdpSocket::UdpSocket(UdpSocket&& other) noexcept : fd_(other.fd_) {
  other.fd_ = -1;
}

UdpSocket::~UdpSocket() {
  if (fd_ >= 0) close(fd_);
}

bool UdpSocket::Connect(const SocketAddress& peer, std::string& error) {
  if (connect(fd_, peer.get(), peer.length) == 0) return true;
  error = ErrnoText(errno);
  return false;
}

bool UdpSocket::HearErrors(std::string& error) {
  const int on = 1;
  sockaddr_storage self{};
  socklen_t length = sizeof self;
  // The socket's own family decides which protocol level the option is set on, so the caller need
  // not pass it again.
  if (getsockname(fd_, reinterpret_cast<sockaddr*>(&self), &length) != 0) {
    error = ErrnoText(errno);
    return false;
  }
  const bool done = self.ss_family == AF_INET6
                        ? setsockopt(fd_, IPPROTO_IPV6, IPV6_RECVERR, &on, sizeof on) == 0
                        : setsockopt(fd_, IPPROTO_IP, IP_RECVERR, &on, sizeof on) == 0;
  if (!done) error = ErrnoText(errno);
  return done;
}

bool UdpSocket::Send(std::span<const uint8_t> bytes, const SocketAddress* to, std::string& error) {
  ssize_t sent;
  do {
    sent = to ? sendto(fd_, bytes.data(), bytes.size(), 0, to->get(), to->length)
              : send(fd_, bytes.data(), bytes.size(), 0);
  } while (sent < 0 && errno == EINTR);
  // An empty datagram succeeds as well, since 0 bytes sent equals the size asked for.
  if (sent == static_cast<ssize_t>(bytes.size())) return true;
  error = sent < 0 ? ErrnoText(errno) : "only part of a datagram was sent";
  return false;
}

std::optional<Datagram> UdpSocket::Receive(std::chrono::steady_clock::time_point deadline,
                                           std::string& error) {
  // Cleared first because an empty error is how the caller tells a timeout from a failure.
  error.clear();
  for (;;) {
    // Worked out afresh on each pass, so an interrupted wait resumes with only the time left.
    // Rounding up keeps poll from ending before the deadline: 0.4 ms left waits 1 ms, not 0. A
    // deadline already past becomes 0, which still picks up a datagram that is queued.
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd ready{fd_, POLLIN, 0};
    const int polled = poll(&ready, 1, static_cast<int>(std::max<int64_t>(left.count(), 0)));
    if (polled < 0 && errno == EINTR) continue;
    if (polled < 0) {
      error = ErrnoText(errno);
      return std::nullopt;
    }
    if (polled == 0) return std::nullopt;
    Datagram datagram;
    datagram.bytes.resize(kLargestDatagram);
    datagram.from.length = sizeof datagram.from.storage;
    const ssize_t got =
        recvfrom(fd_, datagram.bytes.data(), datagram.bytes.size(), 0,
                 reinterpret_cast<sockaddr*>(&datagram.from.storage), &datagram.from.length);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      error = ErrnoText(errno);
      return std::nullopt;
    }
    // A result of 0 is a datagram without payload and is returned as one, not as a timeout.
    datagram.bytes.resize(static_cast<size_t>(got));
    return datagram;
  }
}

std::optional<SocketAddress> UdpSocket::Local() const {
  SocketAddress local;
  local.length = sizeof local.storage;
  if (getsockname(fd_, reinterpret_cast<sockaddr*>(&local.storage), &local.length) != 0) {
    return std::nullopt;
  }
  return local;
}

}  // namespace corvane
