// SPDX-License-Identifier: MIT
// Reads what a LIRC device's receiver decoded: every frame the kernel's decoders found, in
// order, one line each on stdout, as "<protocol>:<scancode in hex>". A second descriptor reads
// the raw durations, whose timeout sample marks the end of each transmission, so the reader
// knows when all COUNT transmissions are in without guessing at time. Exits 1 when nothing
// arrives for IDLE_MS milliseconds before that. Writes "ready" on stderr once it listens.
//
//   lirc_scancodes DEVICE COUNT [IDLE_MS]

#include <fcntl.h>
#include <linux/lirc.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

/// Longer than the gaps inside a code, shorter than the wait between two codes.
constexpr uint32_t kTimeoutMicros = 100'000;

int OpenIn(const char* device, uint32_t mode) {
  const int fd = open(device, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0 || ioctl(fd, LIRC_SET_REC_MODE, &mode) != 0) {
    std::fprintf(stderr, "lirc_scancodes: %s: %s\n", device, std::strerror(errno));
    std::exit(2);
  }
  return fd;
}

std::string ProtocolName(uint16_t protocol) {
  switch (protocol) {
    case RC_PROTO_SONY12:
      return "sony12";
    case RC_PROTO_SONY15:
      return "sony15";
    case RC_PROTO_SONY20:
      return "sony20";
    default:
      return "protocol" + std::to_string(protocol);
  }
}

/// Writes every frame decoded so far.
void TakeScancodes(int fd) {
  lirc_scancode code;
  while (read(fd, &code, sizeof code) == static_cast<ssize_t>(sizeof code)) {
    std::printf("%s:%06llx\n", ProtocolName(code.rc_proto).c_str(),
                static_cast<unsigned long long>(code.scancode));
  }
  std::fflush(stdout);
}

/// Reads the raw samples there are; the number of transmissions they ended.
long EndedTransmissions(int fd) {
  uint32_t samples[64];
  long ended = 0;
  ssize_t n;
  while ((n = read(fd, samples, sizeof samples)) > 0) {
    for (ssize_t i = 0; i < n / static_cast<ssize_t>(sizeof samples[0]); ++i) {
      if (LIRC_IS_TIMEOUT(samples[i])) ++ended;
    }
  }
  return ended;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: lirc_scancodes DEVICE COUNT [IDLE_MS]\n");
    return 2;
  }
  const long count = std::strtol(argv[2], nullptr, 10);
  const int idle_ms = argc > 3 ? std::atoi(argv[3]) : 10000;
  const int scancodes = OpenIn(argv[1], LIRC_MODE_SCANCODE);
  const int raw = OpenIn(argv[1], LIRC_MODE_MODE2);
  // Enabling a protocol sets the receiver's timeout to what its decoder needs, shorter than the
  // 26.4 ms between the frames of one code; a longer one gives one timeout per transmission,
  // after its last frame.
  uint32_t timeout_us = kTimeoutMicros;
  if (ioctl(raw, LIRC_SET_REC_TIMEOUT, &timeout_us) != 0) {
    std::fprintf(stderr, "lirc_scancodes: cannot set the receive timeout: %s\n",
                 std::strerror(errno));
    return 2;
  }
  std::fprintf(stderr, "ready\n");
  for (long seen = 0; seen < count;) {
    pollfd fds[] = {{scancodes, POLLIN, 0}, {raw, POLLIN, 0}};
    const int ready = poll(fds, 2, idle_ms);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) {
      std::fprintf(stderr, "lirc_scancodes: nothing for %d ms after %ld of %ld transmissions\n",
                   idle_ms, seen, count);
      return 1;
    }
    if (fds[1].revents & POLLIN) seen += EndedTransmissions(raw);
    // The decoders see each sample before the raw reader does: once a transmission's timeout
    // has been read, its frames are all queued.
    TakeScancodes(scancodes);
  }
  return 0;
}
