// SPDX-License-Identifier: MIT
#include "transmit/host/irtoy_transmitter.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <numeric>
#include <optional>
#include <vector>

#include "platform/errno_text.h"
#include "platform/fd_output.h"
#include "platform/host/code_wait.h"
#include "platform/host/monotonic_clock.h"
#include "platform/host/termination_signal.h"
#include "platform/program_exit.h"
#include "platform/program_voice.h"
#include "platform/terminal_text.h"
#include "transmit/ir_blaster_codes.h"

namespace corvane {

namespace {

using Clock = std::chrono::steady_clock;

/// The protocol's bytes (the IR Toy's "sample mode").
constexpr uint8_t kReset = 0x00;  ///< five of them end any mode
constexpr uint8_t kSampleMode = 's';
constexpr uint8_t kTransmit = 0x03;
constexpr uint8_t kByteCountReport = 0x24;
constexpr uint8_t kCompletionReport = 0x25;
constexpr uint8_t kHandshake = 0x26;
constexpr char kSampleModeAnswer[] = "S01";
constexpr uint8_t kCountReport = 't';
constexpr uint8_t kComplete = 'C';
constexpr uint8_t kUnderrun = 'F';
/// How long a signal may wait for a wait here to look.
constexpr int kSignalLookMs = 50;

}  // namespace

/// The port's settings as found, put back when the sender goes.
struct IrToyTransmitter::SavedPort {
  termios settings;
};

namespace {

/// The next byte from `fd` until `deadline`: nullopt when none came (`error` empty), the port
/// failed (`error` says why), or an ending signal came (`stopped`).
std::optional<uint8_t> ReadByte(int fd, Clock::time_point deadline, std::string& error,
                                bool& stopped) {
  // Both results are cleared on entry, so a caller can reuse its variables over many reads;
  // nullopt with neither set means the deadline passed.
  error.clear();
  stopped = false;
  for (;;) {
    if (EndingSignalPending()) {
      stopped = true;
      return std::nullopt;
    }
    // Rounded up, so that 0.3 ms left gives a poll of 1 ms and not 0, which would end the wait
    // early.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return std::nullopt;
    pollfd ready{fd, POLLIN, 0};
    // Each poll is capped at kSignalLookMs: a silent wait of 1000 ms becomes about twenty polls,
    // with the ending signal looked for between them.
    const int polled = poll(&ready, 1, static_cast<int>(std::min<int64_t>(left, kSignalLookMs)));
    if (polled < 0 && errno == EINTR) continue;
    if (polled < 0) {
      error = ErrnoText(errno);
      return std::nullopt;
    }
    if (polled == 0) continue;
    // A hang-up reported together with POLLIN still has bytes to read, so those are taken first.
    if ((ready.revents & (POLLHUP | POLLERR)) != 0 && (ready.revents & POLLIN) == 0) {
      error = "the port hung up";
      return std::nullopt;
    }
    uint8_t byte;
    const ssize_t got = read(fd, &byte, 1);
    if (got == 1) return byte;
    // The descriptor is non-blocking, so a read may find nothing after all; it goes back to poll
    // under the same deadline.
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    error = got == 0 ? "the port hung up" : ErrnoText(errno);
    return std::nullopt;
  }
}

std::string OpenCause(int error) {
  switch (error) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
      return "there is no such device: is it plugged in? (ls /dev/ttyACM* lists the USB serial "
             "ports)";
    case EACCES:
      return "permission denied: add yourself to the group dialout (sudo adduser $USER dialout) "
             "and log in again";
    case EBUSY:
      return "it is busy: another program has it open";
    default:
      return ErrnoText(error);
  }
}

}  // namespace

// Takes over `fd`, which the destructor closes. The saved settings are still blank here; Open
// fills them before it changes the port.
IrToyTransmitter::IrToyTransmitter(int fd, std::string name, Waits waits)
    : fd_(fd), name_(std::move(name)), waits_(waits), saved_(std::make_unique<SavedPort>()) {}

std::unique_ptr<IrToyTransmitter> IrToyTransmitter::Open(const TransmitterRequest& request,
                                                         std::ostream& notices, Waits waits) {
  const std::string name = TransmitterName(request.choice);
  // Throws on each call, so the lines after a check run only when it passed.
  const auto unavailable = [&](const std::string& cause) {
    throw RunTimeError{Fault::kNoTransmitter, "cannot open " + name + ": " + cause};
  };
  // O_NOCTTY keeps the port from becoming the controlling terminal, and O_NONBLOCK keeps open from
  // waiting for a modem line. The descriptor stays non-blocking, which is why reads wait in poll.
  const int fd = open(request.choice.device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) unavailable(OpenCause(errno));
  // From here the object owns the descriptor, so a later throw closes it through the destructor.
  std::unique_ptr<IrToyTransmitter> transmitter(new IrToyTransmitter(fd, name, waits));
  if (tcgetattr(fd, &transmitter->saved_->settings) != 0) {
    unavailable("it is no serial port (" + ErrnoText(errno) + ")");
  }
  // Only one program may talk to it at a time: the lock that serial programs take, and the
  // port's own exclusive mode.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    unavailable(errno == EWOULDBLOCK ? OpenCause(EBUSY) : ErrnoText(errno));
  }
  // Later opens by unprivileged programs now fail with EBUSY, which OpenCause words just as it
  // does the taken lock.
  ioctl(fd, TIOCEXCL);
  termios raw = transmitter->saved_->settings;
  // Raw mode passes bytes unchanged. Otherwise the terminal layer could act on them: a count byte
  // of 0x03, for example, would be taken as the interrupt character.
  cfmakeraw(&raw);
  cfsetispeed(&raw, B115200);
  cfsetospeed(&raw, B115200);
  raw.c_cflag |= CLOCAL | CREAD;
  if (tcsetattr(fd, TCSANOW, &raw) != 0)
    unavailable("it cannot be set up (" + ErrnoText(errno) + ")");
  // Bytes left from earlier use would otherwise be read as the start of the answer.
  tcflush(fd, TCIOFLUSH);
  const uint8_t hello[] = {kReset, kReset, kReset, kReset, kReset, kSampleMode};
  if (!WriteAll(fd, {reinterpret_cast<const char*>(hello), sizeof hello})) {
    unavailable(ErrnoText(errno));
  }
  std::string answer, error;
  bool stopped = false;
  // One deadline covers the whole answer, so its three bytes share the wait and do not each get a
  // new one.
  const Clock::time_point deadline = Clock::now() + waits.answer;
  while (answer.size() < 3) {
    const std::optional<uint8_t> byte = ReadByte(fd, deadline, error, stopped);
    if (!byte) break;
    answer += static_cast<char>(*byte);
  }
  // A stop and a port failure are told first, because both also leave the answer short and would
  // otherwise be blamed on the firmware.
  if (stopped) unavailable("the run was stopped while it was asked");
  if (!error.empty()) unavailable(error);
  if (answer != kSampleModeAnswer) {
    unavailable(answer.empty() ? "it does not answer the IR Toy's sample mode within " +
                                     std::to_string(waits.answer.count()) +
                                     " ms: is it an IR Toy, or a firmware of its protocol?"
                               : "it answers the sample mode with \"" + VisibleOnTerminal(answer) +
                                     "\", not S01: its firmware speaks another protocol");
  }
  // Send depends on all three: the handshake tells it how much to write next, and the two reports
  // are what it reads after the data.
  const uint8_t reports[] = {kHandshake, kByteCountReport, kCompletionReport};
  if (!WriteAll(fd, {reinterpret_cast<const char*>(reports), sizeof reports})) {
    unavailable(ErrnoText(errno));
  }
  const std::string asked = request.carrier_hz == 0
                                ? "unmodulated as IrCarrier=0 asks"
                                : "at IrCarrier's " + std::to_string(request.carrier_hz) + " Hz";
  kCorvane.Say(notices, name + " sends at its own carrier (36 kHz), not " + asked);
  return transmitter;
}

IrToyTransmitter::~IrToyTransmitter() {
  // Out of the sample mode, as it was found.
  const uint8_t reset[] = {kReset, kReset, kReset, kReset, kReset};
  WriteAll(fd_, {reinterpret_cast<const char*>(reset), sizeof reset});
  // The reset bytes must have left before the settings change and the port closes.
  tcdrain(fd_);
  tcsetattr(fd_, TCSANOW, &saved_->settings);
  close(fd_);
}

// Sends one code as a dialogue: the transmit command, pieces as large as the device asks for, then
// its byte count and its end report. Any answer but a full count and 'C' throws, and there is no
// retry, since the code may already have gone out.
void IrToyTransmitter::Send(std::span<const uint32_t> durations, uint32_t space_after) {
  const int64_t start_ns = MonotonicClock::ReadNanoseconds();
  const std::vector<uint8_t> data = IrToyData(ToIrToyUnits(durations));
  const std::vector<uint32_t> played = IrToyPlayed(durations, space_after);
  // The length is summed from the durations as the device plays them, not as they were asked for.
  // The int64_t start value keeps the sum from wrapping at 32 bits.
  const int64_t length_us = std::accumulate(played.begin(), played.end(), int64_t{0});
  // Captured by reference, so each failure carries the value it has at the moment of the throw.
  bool in_doubt = false;
  const auto failed = [&](const std::string& cause) {
    throw RunTimeError{Fault::kTransmitterFailed, name_ + " " + cause, in_doubt};
  };
  std::string error;
  bool stopped = false;
  // Each call starts a deadline of its own, so a long code in many pieces is limited per answer
  // and not as a whole.
  const auto next = [&](Clock::duration wait) {
    const std::optional<uint8_t> byte = ReadByte(fd_, Clock::now() + wait, error, stopped);
    if (stopped)
      failed(
          "was being sent a code when the run was stopped: it may or may not have "
          "sent it");
    if (!error.empty()) failed("is gone (" + error + "): is it still plugged in?");
    if (!byte) {
      failed("did not answer within " + std::to_string(waits_.answer.count()) +
             " ms: it may or may not have sent the code, so it was not sent again");
    }
    return *byte;
  };
  const uint8_t transmit = kTransmit;
  if (!WriteAll(fd_, {reinterpret_cast<const char*>(&transmit), 1})) {
    failed("is gone (" + ErrnoText(errno) + "): is it still plugged in?");
  }
  // It asks for each piece by the room it has for it.
  for (size_t at = 0; at < data.size();) {
    const uint8_t room = next(waits_.answer);
    // Zero means no room yet: nothing is written, and the next handshake is awaited.
    if (room == 0) continue;
    // Set before the write, because even a write that fails may have passed on part of the code.
    // Until here only the command has gone out, so a failure is not in doubt.
    in_doubt = true;
    // With 100 bytes of data and room for 62 each time, the pieces are 62 and then 38.
    const size_t piece = std::min<size_t>(room, data.size() - at);
    if (!WriteAll(fd_, {reinterpret_cast<const char*>(data.data() + at), piece})) {
      failed("is gone (" + ErrnoText(errno) + "): is it still plugged in?");
    }
    at += piece;
  }
  // The reports come once the code is out: the handshakes for what it still has room for come
  // first, then 't' and the count, then 'C' or 'F'.
  const auto out = std::chrono::microseconds(length_us) + waits_.answer;
  // The device may still be playing, so this wait spans the whole code as well as the answer time:
  // a code of 90,000 µs with 1000 ms for answers gives 1090 ms.
  uint8_t byte = next(out);
  while (byte != kCountReport) byte = next(out);
  // The high byte comes first: 0x01 and then 0x2C make 300. Two statements fix the order of the
  // reads, which the operands of a single `|` would leave open.
  const unsigned got = static_cast<unsigned>(next(waits_.answer)) << 8;
  const unsigned count = got | next(waits_.answer);
  const uint8_t end = next(waits_.answer);
  // Checked only after the end report is read, and before it is judged, so a short count is the
  // cause told even when the device also reports an underrun.
  if (count != data.size()) {
    failed("got " + std::to_string(count) + " bytes of a code of " + std::to_string(data.size()) +
           ": it may or may not have sent part of it");
  }
  if (end == kUnderrun) {
    failed("could not send a code whole (it reports that its buffer ran dry)");
  }
  if (end != kComplete) failed("answered a code with an unknown report");
  // Reached only by a code confirmed in full; the wait gets the start time taken before the
  // command was written.
  WaitOutCode(start_ns, length_us, space_after);
}

}  // namespace corvane
