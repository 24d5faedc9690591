// SPDX-License-Identifier: MIT
#include "transmit/host/lirc_transmitter.h"

#include <fcntl.h>
#include <grp.h>
#include <linux/lirc.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <numeric>

#include "platform/errno_text.h"
#include "platform/host/code_wait.h"
#include "platform/host/monotonic_clock.h"
#include "platform/program_exit.h"
#include "platform/program_voice.h"

namespace corvane {

namespace {

/// What to do about a permission: join the group that owns the device.
std::string GroupAdvice(const std::string& device) {
  struct stat info {};
  if (stat(device.c_str(), &info) != 0) return "";
  const group* owner = getgrgid(info.st_gid);
  if (!owner || info.st_gid == 0) return "; ask for write access to it";
  return std::string("; join the group ") + owner->gr_name + " and log in again";
}

[[noreturn]] void Unusable(const std::string& device, const std::string& cause) {
  throw RunTimeError{Fault::kNoTransmitter,
                     "cannot use the infrared transmitter " + device + ": " + cause};
}

/// What a file of `mode` is, for a device that must be a character device.
std::string KindOf(mode_t mode) {
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISREG(mode)) return "a regular file";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISBLK(mode)) return "a block device";
  return "no character device";
}

/// Opens the device without waiting (a FIFO would wait for a reader in open, beyond the reach of
/// the signals that end the run), then checks that it is a character device at all; the calls
/// of a LIRC device follow in Prepare.
int OpenDevice(const std::string& device) {
  const int fd = open(device.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd >= 0) {
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISCHR(info.st_mode)) {
      close(fd);
      Unusable(device, "it is no LIRC device but " + KindOf(info.st_mode));
    }
    // The writes wait for the device to have sent each code.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
  }
  const int error = errno;
  struct stat info {};
  // A FIFO that no program reads cannot be opened for writing without waiting.
  if (error == ENXIO && stat(device.c_str(), &info) == 0 && S_ISFIFO(info.st_mode)) {
    Unusable(device, "it is no LIRC device but a FIFO");
  }
  std::string cause = ErrnoText(error);
  if (error == EACCES || error == EPERM) cause += GroupAdvice(device);
  if (error == ENOENT || error == ENODEV || error == ENXIO) {
    cause += " (is the transmitter plugged in and its driver loaded?)";
  }
  throw RunTimeError{Fault::kNoTransmitter,
                     "cannot open the infrared transmitter " + device + ": " + cause};
}

/// Checks what the device can do, sets pulse mode and the carrier; false when the carrier
/// cannot be set.
bool Prepare(int fd, const std::string& device, uint32_t carrier_hz) {
  uint32_t features = 0;
  if (ioctl(fd, LIRC_GET_FEATURES, &features) != 0) {
    Unusable(device, "it is no LIRC device (" + ErrnoText(errno) + ")");
  }
  if (!(features & LIRC_CAN_SEND_PULSE)) Unusable(device, "it can receive but not send");
  uint32_t mode = LIRC_MODE_PULSE;
  if (ioctl(fd, LIRC_SET_SEND_MODE, &mode) != 0) {
    Unusable(device, "it cannot send pulses (" + ErrnoText(errno) + ")");
  }
  if (!(features & LIRC_CAN_SET_SEND_CARRIER)) return false;
  if (ioctl(fd, LIRC_SET_SEND_CARRIER, &carrier_hz) != 0) {
    const std::string what = carrier_hz == 0 ? "an unmodulated signal"
                                             : "a carrier of " + std::to_string(carrier_hz) + " Hz";
    Unusable(device, "it cannot send " + what + " (" + ErrnoText(errno) + "); change IrCarrier");
  }
  return true;
}

int64_t Total(std::span<const uint32_t> durations) {
  return std::accumulate(durations.begin(), durations.end(), int64_t{0});
}

}  // namespace

std::unique_ptr<LircTransmitter> LircTransmitter::Open(const std::string& device,
                                                       uint16_t carrier_hz, std::ostream& notices) {
  const int fd = OpenDevice(device);
  std::unique_ptr<LircTransmitter> transmitter(new LircTransmitter(fd, device));
  if (!Prepare(fd, device, carrier_hz)) {
    const std::string asked = carrier_hz == 0
                                  ? "unmodulated as IrCarrier=0 asks"
                                  : "at IrCarrier's " + std::to_string(carrier_hz) + " Hz";
    kCorvane.Say(notices, "the infrared transmitter " + device +
                              " cannot set its carrier; it sends at its own, not " + asked);
  }
  return transmitter;
}

LircTransmitter::~LircTransmitter() {
  close(fd_);
}

void LircTransmitter::Send(std::span<const uint32_t> durations, uint32_t space_after) {
  const int64_t start_ns = MonotonicClock::ReadNanoseconds();
  WriteList(fd_, device_, durations);
  // The kernel's wait for the end of the transmission ends early when a signal comes; the list
  // is still going out then, so its time is waited here, and then the trailing space.
  WaitOutCode(start_ns, Total(durations), space_after);
}

void LircTransmitter::WriteList(int fd, const std::string& device,
                                std::span<const uint32_t> durations) {
  const size_t bytes = durations.size_bytes();
  ssize_t written;
  do {
    written = write(fd, durations.data(), bytes);
  } while (written < 0 && errno == EINTR);
  const std::string code = "a code of " + std::to_string(durations.size()) + " durations";
  if (written < 0) {
    const int error = errno;
    std::string cause = ErrnoText(error);
    if (error == EINVAL) cause += "; it may take fewer durations at a time";
    throw RunTimeError{Fault::kTransmitterFailed,
                       "the infrared transmitter " + device + " refused " + code + ": " + cause};
  }
  if (static_cast<size_t>(written) != bytes) {
    throw RunTimeError{Fault::kTransmitterFailed,
                       "the infrared transmitter " + device + " sent only " +
                           std::to_string(written / sizeof(uint32_t)) + " of the " +
                           std::to_string(durations.size()) + " durations of a code"};
  }
}

}  // namespace corvane
