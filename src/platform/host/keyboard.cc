#include "platform/host/keyboard.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "platform/host/monotonic_clock.h"

namespace corvane {

namespace {

KeyDecoder::Instant Now() {
  return KeyDecoder::Instant(MonotonicClock::ReadNanoseconds());
}

}  // namespace

Keyboard::Keyboard(int fd) : fd_(fd), terminal_(fd), ended_(fd < 0) {}

bool Keyboard::KeyPressed() {
  if (!KeyWaiting()) ReadAvailable();
  return KeyWaiting();
}

uint8_t Keyboard::ReadKey(const std::function<bool()>& interrupted) {
  while (!KeyPressed()) {
    if (ended_) return 0;
    if (!WaitForInput(MillisecondsUntilDecided()) && interrupted()) return 0;
  }
  return TakeKey();
}

bool Keyboard::KeyWaiting() {
  return terminal_.is_terminal() ? decoder_.KeyWaiting(Now()) : !plain_keys_.empty();
}

uint8_t Keyboard::TakeKey() {
  if (terminal_.is_terminal()) return decoder_.Take();
  const uint8_t key = plain_keys_.front();
  plain_keys_.pop_front();
  return key;
}

void Keyboard::ReadAvailable() {
  if (ended_ || !WaitForInput(0)) return;
  uint8_t buffer[256];
  ssize_t n;
  do {
    n = ::read(fd_, buffer, sizeof buffer);
  } while (n < 0 && errno == EINTR);
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
  if (n <= 0) {
    ended_ = true;  // the end of the input, or a hang-up: no key comes any more
    return;
  }
  const KeyDecoder::Instant at = Now();
  for (ssize_t i = 0; i < n; ++i) {
    if (terminal_.is_terminal()) {
      decoder_.Feed(buffer[i], at);
    } else {
      plain_keys_.push_back(buffer[i]);
    }
  }
}

bool Keyboard::WaitForInput(int timeout_ms) {
  pollfd in{fd_, POLLIN, 0};
  const int ready = poll(&in, 1, timeout_ms);
  if (ready < 0) return false;
  return ready > 0;
}

int Keyboard::MillisecondsUntilDecided() const {
  const auto decides = decoder_.DecidesAt();
  if (!decides) return -1;
  const auto left = *decides - Now();
  if (left <= KeyDecoder::Instant::zero()) return 0;
  return static_cast<int>((left.count() + 999'999) / 1'000'000);
}

}  // namespace corvane
