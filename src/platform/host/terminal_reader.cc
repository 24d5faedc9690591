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
/// Longer than any escape sequence the decoder takes for a key ("\x1b[15;5~" and the like): a
/// full read that ends less than this after an Esc may have cut its sequence in two.
constexpr size_t kLongestSequence = 8;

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
    FeedHeld();
    ended_ = true;
  }
  Signal();
}

bool TerminalReader::ReadOnce() {
  uint8_t buffer[kReadSize];
  const ssize_t n = read(fd_, buffer, sizeof buffer);
  if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) return true;
  if (n <= 0) return false;  // the end, or a hang-up: no key comes any more
  // Bytes that were waiting behind held ones arrived with them, however late this thread came to
  // read them: a busy machine never splits a key.
  const KeyDecoder::Instant at = held_.empty() ? Now() : held_at_;
  std::vector<uint8_t> bytes = std::move(held_);
  held_.clear();
  bytes.insert(bytes.end(), buffer, buffer + n);
  if (static_cast<size_t>(n) == sizeof buffer) {
    // More was waiting: a sequence that begins near the end may go on in the next read.
    for (size_t i = bytes.size(); i-- > 0 && bytes.size() - i < kLongestSequence;) {
      if (bytes[i] != KeyDecoder::kEsc) continue;
      held_.assign(bytes.begin() + static_cast<std::ptrdiff_t>(i), bytes.end());
      held_at_ = at;
      bytes.resize(i);
      break;
    }
  }
  {
    std::lock_guard lock(mutex_);
    for (uint8_t byte : bytes) decoder_.Feed(byte, at);
    // Nothing more was waiting: what was held is what it is, timed from its arrival.
    if (!held_.empty() && !Readable(fd_)) FeedHeld();
  }
  Signal();
  return true;
}

void TerminalReader::FeedHeld() {
  for (uint8_t byte : held_) decoder_.Feed(byte, held_at_);
  held_.clear();
}

void TerminalReader::Signal() {
  const uint64_t one = 1;
  if (write(ready_fd_, &one, sizeof one) != sizeof one) {
    // The counter is far from full; a failure leaves the waiter to its own timeout.
  }
}

}  // namespace corvane
