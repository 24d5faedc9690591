// SPDX-License-Identifier: MIT
// Sends pulse lists through a LIRC device: each line of PULSES_FILE (durations in microseconds,
// pulse first) is one transmission, and after each the line rests for 200 ms, longer than the
// receiver's timeout, so that the reader counts each one.
//
//   lirc_pulses DEVICE PULSES_FILE

#include <fcntl.h>
#include <linux/lirc.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: lirc_pulses DEVICE PULSES_FILE\n");
    return 2;
  }
  const int fd = open(argv[1], O_WRONLY | O_CLOEXEC);
  uint32_t mode = LIRC_MODE_PULSE;
  if (fd < 0 || ioctl(fd, LIRC_SET_SEND_MODE, &mode) != 0) {
    std::fprintf(stderr, "lirc_pulses: %s: %s\n", argv[1], std::strerror(errno));
    return 1;
  }
  std::ifstream in(argv[2]);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::vector<uint32_t> durations;
    for (uint32_t us; words >> us;) durations.push_back(us);
    const auto size = static_cast<ssize_t>(durations.size() * sizeof(uint32_t));
    if (write(fd, durations.data(), static_cast<size_t>(size)) != size) {
      std::fprintf(stderr, "lirc_pulses: %s: %s\n", argv[1], std::strerror(errno));
      return 1;
    }
    usleep(200'000);
  }
  return 0;
}
