// SPDX-License-Identifier: MIT
#include "platform/host/keyboard.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "platform/host/termination_signal.h"

namespace corvane {

Keyboard::Keyboard(int fd) : fd_(fd), terminal_(fd), ended_(fd < 0) {
  if (terminal_.is_terminal()) reader_ = std::make_unique<TerminalReader>(fd);
}

bool Keyboard::KeyPressed() {
  if (!KeyWaiting()) ReadAvailable();
  return KeyWaiting();
}

uint8_t Keyboard::ReadKey(const std::function<bool()>& interrupted) {
  while (!KeyPressed()) {
    if (ended()) return 0;
    if (interrupted()) return 0;
    WaitForInput(MillisecondsUntilDecided(), interrupted);
  }
  return TakeKey();
}

bool Keyboard::KeyWaiting() {
  return reader_ ? reader_->KeyWaiting() : !plain_keys_.empty();
}

uint8_t Keyboard::TakeKey() {
  if (reader_) return reader_->Take();
  const uint8_t key = plain_keys_.front();
  plain_keys_.pop_front();
  return key;
}

void Keyboard::ReadAvailable() {
  if (reader_ || ended_) return;
  pollfd in{fd_, POLLIN, 0};
  if (poll(&in, 1, 0) <= 0) return;
  uint8_t buffer[256];
  ssize_t n;
  do {
    n = ::read(fd_, buffer, sizeof buffer);
  } while (n < 0 && errno == EINTR);
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
  if (n <= 0) {
    ended_ = true;  // the end of the input, or an error: no key comes any more
    return;
  }
  plain_keys_.insert(plain_keys_.end(), buffer, buffer + n);
}

void Keyboard::WaitForInput(int timeout_ms, const std::function<bool()>& interrupted) {
  pollfd in{reader_ ? reader_->ready_fd() : fd_, POLLIN, 0};
  const timespec timeout{timeout_ms / 1000, (timeout_ms % 1000) * 1'000'000L};
  // Blocked while `interrupted` is asked, let through only inside ppoll: a signal in between is
  // held and ends the wait as soon as it begins.
  SignalsBlocked blocked;
  if (interrupted()) return;
  ppoll(&in, 1, timeout_ms < 0 ? nullptr : &timeout, &blocked.previous());
  if (reader_) reader_->Drain();
}

int Keyboard::MillisecondsUntilDecided() const {
  if (!reader_) return -1;
  const auto decides = reader_->DecidesAt();
  if (!decides) return -1;
  const auto left = *decides - TerminalReader::Now();
  if (left <= KeyDecoder::Instant::zero()) return 0;
  return static_cast<int>((left.count() + 999'999) / 1'000'000);
}

}  // namespace corvane
