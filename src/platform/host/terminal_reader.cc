// SPDX-License-Identifier: MIT
#include "platform/host/terminal_reader.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>

#include "platform/host/monotonic_clock.h"
#include "platform/host/termination_signal.h"

namespace corvane {

namespace {

constexpr size_t kReadSize = 256;

bool Readable(int fd) {
  pollfd in{fd, POLLIN, 0};
  return poll(&in, 1, 0) > 0;
}

}  // namespace

TerminalReader::TerminalReader(int fd)
    : fd_(fd),
      ready_fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      stop_fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  SignalsBlocked blocked;  // the thread inherits the mask
  thread_ = std::thread([this] { Run(); });
}

TerminalReader::~TerminalReader() {
  const uint64_t one = 1;
  if (write(stop_fd_, &one, sizeof one) != sizeof one) {
    // An eventfd's counter takes a one at any time; nothing is left to do if it did not.
  }
  thread_.join();
  close(stop_fd_);
  close(ready_fd_);
}

KeyDecoder::Instant TerminalReader::Now() {
  return KeyDecoder::Instant(MonotonicClock::ReadNanoseconds());
}

bool TerminalReader::KeyWaiting() {
  std::lock_guard lock(mutex_);
  return decoder_.KeyWaiting(Now());
}

uint8_t TerminalReader::Take() {
  std::lock_guard lock(mutex_);
  return decoder_.Take();
}

std::optional<KeyDecoder::Instant> TerminalReader::DecidesAt() {
  std::lock_guard lock(mutex_);
  return decoder_.DecidesAt();
}

bool TerminalReader::ended() {
  std::lock_guard lock(mutex_);
  return ended_;
}

void TerminalReader::Drain() {
  uint64_t count;
  while (read(ready_fd_, &count, sizeof count) > 0) {
  }
}

void TerminalReader::Run() {
  for (;;) {
    pollfd fds[2] = {{fd_, POLLIN, 0}, {stop_fd_, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[1].revents != 0) return;
    if (fds[0].revents != 0 && !ReadOnce()) break;
  }
  {
    std::lock_guard lock(mutex_);
    if (held_esc_) decoder_.Feed(KeyDecoder::kEsc, *held_esc_);
    ended_ = true;
  }
  Signal();
}

bool TerminalReader::ReadOnce() {
  uint8_t buffer[kReadSize];
  const ssize_t n = read(fd_, buffer, sizeof buffer);
  if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) return true;
  if (n <= 0) return false;  // the end, or a hang-up: no key comes any more
  const KeyDecoder::Instant now = Now();
  // Bytes that were waiting behind a held Esc arrived with it.
  const KeyDecoder::Instant at = held_esc_.value_or(now);
  size_t count = static_cast<size_t>(n);
  std::optional<KeyDecoder::Instant> hold;
  if (count == sizeof buffer && buffer[count - 1] == KeyDecoder::kEsc) {
    hold = at;
    --count;
  }
  {
    std::lock_guard lock(mutex_);
    if (held_esc_) decoder_.Feed(KeyDecoder::kEsc, *held_esc_);
    held_esc_ = hold;
    for (size_t i = 0; i < count; ++i) decoder_.Feed(buffer[i], at);
    // Nothing more was waiting: the held Esc is what it is, timed from its arrival.
    if (held_esc_ && !Readable(fd_)) {
      decoder_.Feed(KeyDecoder::kEsc, *held_esc_);
      held_esc_.reset();
    }
  }
  Signal();
  return true;
}

void TerminalReader::Signal() {
  const uint64_t one = 1;
  if (write(ready_fd_, &one, sizeof one) != sizeof one) {
    // The counter is far from full; a failure leaves the waiter to its own timeout.
  }
}

}  // namespace corvane
