// SPDX-License-Identifier: MIT
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace corvane::test {

/// An IR Toy on a pseudo-terminal, as the device's public documentation of its sample mode has
/// it (the Dangerous Prototypes notes on the IR Toy's "sample mode" and its transmit with
/// handshake, byte count and completion reports): five 0x00 reset it, 's' enters the sample
/// mode and answers "S01"; 0x26, 0x24 and 0x25 turn on the handshake, the byte count and the
/// completion report; 0x03 transmits what follows, 16-bit counts of 21.33 µs, the high byte
/// first, up to 0xFFFF, asking for each piece of 62 bytes at most by a handshake byte, then
/// reporting 't', the count of bytes got (two bytes, the high first) and 'C'. It decodes what it
/// gets into microseconds. It shares no code with the sender.
class IrToyStandIn {
 public:
  struct Options {
    std::string sample_mode_answer = "S01";  ///< another firmware answers otherwise, or not
    size_t fails_codes_from = SIZE_MAX;      ///< reports 'F' (its buffer ran dry) from this code
    size_t silent_from = SIZE_MAX;           ///< reports nothing from this code on
  };

  IrToyStandIn() : IrToyStandIn(Options{}) {}
  explicit IrToyStandIn(Options options) : options_(std::move(options)) {
    int slave = -1;
    char name[256];
    openpty(&master_, &slave, name, nullptr, nullptr);
    path_ = name;
    // Kept open so that the master does not hang up between the sender's openings.
    slave_ = slave;
    thread_ = std::thread([this] { Serve(); });
  }
  ~IrToyStandIn() {
    stop_ = true;
    thread_.join();
    close(master_);
    if (slave_ >= 0) close(slave_);
  }

  /// The serial port's path, as Transmitter=irtoy: takes it.
  const std::string& path() const { return path_; }
  /// Unplugs it: the port hangs up at once.
  void Unplug() {
    std::lock_guard lock(mutex_);
    const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
    dup2(null, master_);  // the pseudo-terminal's master goes, and its other end hangs up
    close(null);
    close(slave_);
    slave_ = -1;
    unplugged_ = true;
  }

  /// Every code received, in order, as the durations of its counts in microseconds, each edge
  /// rounded from its exact time.
  std::vector<std::vector<uint32_t>> codes() const {
    std::lock_guard lock(mutex_);
    return codes_;
  }
  /// Whether it is out of its sample mode (reset) by now or within 10 s: what the sender wrote
  /// before it closed the port is all there, to be read.
  bool reset() const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(10), [this] { return !sampling_; });
  }

 private:
  static constexpr uint8_t kRoom = 62;

  void Put(std::initializer_list<uint8_t> bytes) {
    for (uint8_t b : bytes) (void)!write(master_, &b, 1);
  }
  void Put(const std::string& text) { (void)!write(master_, text.data(), text.size()); }

  void Serve() {
    while (!stop_) {
      {
        std::lock_guard lock(mutex_);
        if (unplugged_) return;
      }
      pollfd ready{master_, POLLIN, 0};
      if (poll(&ready, 1, 10) <= 0 || (ready.revents & POLLIN) == 0) continue;
      uint8_t byte;
      if (read(master_, &byte, 1) != 1) continue;
      Take(byte);
    }
  }

  void Take(uint8_t byte) {
    std::lock_guard lock(mutex_);
    if (transmitting_) return Data(byte);
    if (byte == 0x00) {
      if (++resets_ >= 5) sampling_ = false;
      changed_.notify_all();
      return;
    }
    resets_ = 0;
    if (!sampling_) {
      if (byte == 's') {
        sampling_ = true;
        if (!options_.sample_mode_answer.empty()) Put(options_.sample_mode_answer);
      }
      return;
    }
    if (byte == 0x26) handshake_ = true;
    if (byte == 0x24) count_report_ = true;
    if (byte == 0x25) completion_report_ = true;
    if (byte == 0x03) {
      transmitting_ = true;
      data_.clear();
      in_piece_ = 0;
      if (handshake_) Put({kRoom});
    }
  }

  void Data(uint8_t byte) {
    data_.push_back(byte);
    const bool ended = data_.size() % 2 == 0 && data_[data_.size() - 2] == 0xFF && byte == 0xFF;
    if (++in_piece_ == kRoom && !ended) {
      in_piece_ = 0;
      if (handshake_) Put({kRoom});
    }
    if (!ended) return;
    transmitting_ = false;
    std::vector<uint32_t> micros;
    uint64_t units = 0, edge_us = 0;
    for (size_t i = 0; i + 2 < data_.size(); i += 2) {
      units += static_cast<uint32_t>(data_[i] << 8 | data_[i + 1]);
      const uint64_t next_us = (units * 1'000'000 + 46'875 / 2) / 46'875;
      micros.push_back(static_cast<uint32_t>(next_us - edge_us));
      edge_us = next_us;
    }
    const size_t index = codes_.size();
    codes_.push_back(micros);
    if (index >= options_.silent_from) return;
    if (handshake_) Put({kRoom});
    const auto count = static_cast<uint16_t>(data_.size());
    if (count_report_) Put({'t', static_cast<uint8_t>(count >> 8), static_cast<uint8_t>(count)});
    if (completion_report_)
      Put({static_cast<uint8_t>(index >= options_.fails_codes_from ? 'F' : 'C')});
  }

  Options options_;
  int master_ = -1;
  int slave_ = -1;
  std::string path_;
  std::atomic<bool> stop_ = false;
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  bool unplugged_ = false;
  bool sampling_ = false;
  bool transmitting_ = false;
  bool handshake_ = false, count_report_ = false, completion_report_ = false;
  int resets_ = 0;
  size_t in_piece_ = 0;
  std::vector<uint8_t> data_;
  std::vector<std::vector<uint32_t>> codes_;
  std::thread thread_;
};

}  // namespace corvane::test
