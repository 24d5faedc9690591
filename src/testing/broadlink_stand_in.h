// SPDX-License-Identifier: MIT
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "testing/loopback.h"

namespace corvane::test {

/// A Broadlink RM on 127.0.0.1, as the public description of the devices' local protocol has it
/// (the protocol notes of the python-broadlink project, protocol.md, and its discussions of the
/// RM4 framing): it answers the search, pairs (handing out a fresh random key and id, in the
/// protocol's pairing key), takes the send command in its own key, and decodes the IR data it
/// gets back into microseconds. It shares no code with the sender: its packets, checksums and
/// decoding are its own, written from that description.
class BroadlinkStandIn {
 public:
  struct Options {
    /// 0x27xx: a device of the first generation, which takes the send command's payload bare;
    /// any other (0x6539, an RM4C mini) takes its length first.
    uint16_t type = 0x6539;
    std::string name = "Deck remote";
    bool answers_search = true;
    /// Devices that answer a search besides this one, each from a port of its own.
    int more_devices = 0;
    bool refuses_pairing = false;
    size_t refuses_codes_from = SIZE_MAX;  ///< answers an error to the codes from this one on
    size_t silent_from = SIZE_MAX;         ///< answers no code from this one on
    /// How long it takes to answer a pairing request (a busy device on a busy network).
    std::chrono::milliseconds pairing_delay{0};
    bool answers_codes_twice = false;
    /// Before each answer to a code, a refusal that is no answer to it: one of the next packet's
    /// count and one of command 0.
    bool stray_answers = false;
    /// What it answers the search with.
    enum class SearchReply { kWhole, kWrongChecksum, kTruncated, kFromAnotherPort };
    SearchReply search_reply = SearchReply::kWhole;
  };

  BroadlinkStandIn() : BroadlinkStandIn(Options{}) {}
  explicit BroadlinkStandIn(Options options) : options_(std::move(options)) {
    fd_ = Bound(port_);
    elsewhere_ = Bound(elsewhere_port_);
    for (int i = 0; i < options_.more_devices; ++i) {
      uint16_t port;
      more_.push_back(Bound(port));
    }
    std::random_device random;
    for (uint8_t& b : key_) b = static_cast<uint8_t>(random());
    for (uint8_t& b : id_) b = static_cast<uint8_t>(random());
    thread_ = std::thread([this] { Serve(); });
  }
  ~BroadlinkStandIn() {
    stop_ = true;
    thread_.join();
    close(fd_);
    close(elsewhere_);
    for (int fd : more_) close(fd);
  }

  /// "127.0.0.1:PORT", as Transmitter=broadlink: and BroadlinkDiscovery take it.
  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }

  /// Where its answers come from when they come from elsewhere (SearchReply::kFromAnotherPort).
  std::string elsewhere_address() const { return "127.0.0.1:" + std::to_string(elsewhere_port_); }

  /// Every code received, in order: the durations the IR data gives, in microseconds, each edge
  /// rounded from its exact time (2^-15 s units).
  std::vector<std::vector<uint32_t>> codes() const {
    std::lock_guard lock(mutex_);
    return codes_;
  }
  /// What went wrong with a packet it got (a wrong checksum, a payload it cannot read), empty
  /// when nothing did.
  std::string faults() const {
    std::lock_guard lock(mutex_);
    return faults_;
  }

 private:
  using Bytes = std::vector<uint8_t>;
  static constexpr uint8_t kPairingKey[16] = {0x09, 0x76, 0x28, 0x34, 0x3f, 0xe9, 0x9e, 0x23,
                                              0x76, 0x5c, 0x15, 0x13, 0xac, 0xcf, 0x8b, 0x02};
  static constexpr uint8_t kIv[16] = {0x56, 0x2e, 0x17, 0x99, 0x6d, 0x09, 0x3d, 0x28,
                                      0xdd, 0xb3, 0xba, 0x69, 0x5a, 0x2e, 0x6f, 0x58};

  static int Bound(uint16_t& port) { return BoundToLoopback(SOCK_DGRAM, port); }

  static uint16_t Sum(const Bytes& bytes, size_t skip_at) {
    uint32_t sum = 0xbeaf;
    for (size_t i = 0; i < bytes.size(); ++i) {
      if (i != skip_at && i != skip_at + 1) sum += bytes[i];
    }
    return static_cast<uint16_t>(sum);
  }
  static uint16_t Get16(const Bytes& b, size_t at) {
    return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
  }
  static void Put16(Bytes& b, size_t at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
  }

  static Bytes Aes(const Bytes& in, const uint8_t* key, bool encrypt) {
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    EVP_CipherInit_ex(context, EVP_aes_128_cbc(), nullptr, key, kIv, encrypt ? 1 : 0);
    EVP_CIPHER_CTX_set_padding(context, 0);
    Bytes out(in.size() + 16);
    int n = 0, last = 0;
    EVP_CipherUpdate(context, out.data(), &n, in.data(), static_cast<int>(in.size()));
    EVP_CipherFinal_ex(context, out.data() + n, &last);
    EVP_CIPHER_CTX_free(context);
    out.resize(static_cast<size_t>(n + last));
    return out;
  }

  void Fault(const std::string& what) {
    std::lock_guard lock(mutex_);
    faults_ += what + "\n";
  }

  /// An answer to send when its time comes.
  struct Later {
    std::chrono::steady_clock::time_point due;
    Bytes bytes;
    sockaddr_in to;
  };

  void Serve() {
    std::vector<Later> later;
    while (!stop_) {
      const auto now = std::chrono::steady_clock::now();
      for (auto it = later.begin(); it != later.end();) {
        if (it->due > now) {
          ++it;
          continue;
        }
        sendto(fd_, it->bytes.data(), it->bytes.size(), 0,
               reinterpret_cast<const sockaddr*>(&it->to), sizeof it->to);
        it = later.erase(it);
      }
      pollfd ready{fd_, POLLIN, 0};
      if (poll(&ready, 1, 5) <= 0) continue;
      Bytes packet(2048);
      sockaddr_in from{};
      socklen_t length = sizeof from;
      const ssize_t got = recvfrom(fd_, packet.data(), packet.size(), 0,
                                   reinterpret_cast<sockaddr*>(&from), &length);
      if (got <= 0) continue;
      packet.resize(static_cast<size_t>(got));
      const bool search = packet.size() == 0x30;
      std::vector<Bytes> answers =
          search ? std::vector<Bytes>{SearchAnswer(packet)} : CommandAnswers(packet);
      for (const Bytes& answer : answers) {
        if (answer.empty()) continue;
        const bool pairing = !search && Get16(packet, 0x26) == 0x65;
        if (pairing && options_.pairing_delay.count() > 0) {
          later.push_back({now + options_.pairing_delay, answer, from});
          continue;
        }
        const bool elsewhere =
            search && options_.search_reply == Options::SearchReply::kFromAnotherPort;
        sendto(elsewhere ? elsewhere_ : fd_, answer.data(), answer.size(), 0,
               reinterpret_cast<sockaddr*>(&from), length);
      }
      if (!search || answers.front().empty()) continue;
      for (int fd : more_) {
        sendto(fd, answers[0].data(), answers[0].size(), 0, reinterpret_cast<sockaddr*>(&from),
               length);
      }
    }
  }

  Bytes SearchAnswer(const Bytes& search) {
    if (search[0x26] != 0x06 || Sum(search, 0x20) != Get16(search, 0x20)) {
      Fault("a search packet with a wrong command or checksum");
      return {};
    }
    if (!options_.answers_search) return {};
    Bytes answer(0x80);
    answer[0x26] = 0x07;
    Put16(answer, 0x34, options_.type);
    const uint8_t ip[] = {1, 0, 0, 127};  // the device's address, little-endian
    std::memcpy(&answer[0x36], ip, 4);
    const uint8_t mac[] = {0xa0, 0x43, 0xb0, 0x01, 0x02, 0x03};
    std::memcpy(&answer[0x3a], mac, 6);
    std::memcpy(&answer[0x40], options_.name.data(), std::min<size_t>(options_.name.size(), 60));
    Put16(answer, 0x20, Sum(answer, 0x20));
    using Reply = Options::SearchReply;
    if (options_.search_reply == Reply::kWrongChecksum) answer[0x20] ^= 0x55;
    if (options_.search_reply == Reply::kTruncated) answer.resize(0x30);
    return answer;
  }

  /// The answers to a command packet: none, one, or more as the options have it.
  std::vector<Bytes> CommandAnswers(const Bytes& packet) {
    Bytes answer = CommandAnswer(packet);
    if (answer.empty() || Get16(packet, 0x26) != 0x6a) return {answer};
    std::vector<Bytes> answers;
    if (options_.stray_answers) {
      Bytes next_count = packet;
      Put16(next_count, 0x28, static_cast<uint16_t>(Get16(packet, 0x28) + 1));
      answers.push_back(Answer(next_count, -5, {}, key_));
      Bytes stray = Answer(packet, -5, {}, key_);
      Put16(stray, 0x26, 0);
      Put16(stray, 0x20, Sum(stray, 0x20));
      answers.push_back(stray);
    }
    answers.push_back(answer);
    if (options_.answers_codes_twice) answers.push_back(answer);
    return answers;
  }

  Bytes CommandAnswer(const Bytes& packet) {
    static constexpr uint8_t kMagic[] = {0x5a, 0xa5, 0xaa, 0x55, 0x5a, 0xa5, 0xaa, 0x55};
    if (packet.size() < 0x38 || std::memcmp(packet.data(), kMagic, 8) != 0 ||
        Sum(packet, 0x20) != Get16(packet, 0x20) || (packet.size() - 0x38) % 16 != 0) {
      Fault("a command packet with a wrong magic, checksum or length");
      return {};
    }
    const uint16_t command = Get16(packet, 0x26);
    const bool pairing = command == 0x65;
    if (!pairing && std::memcmp(&packet[0x30], id_, 4) != 0) {
      Fault("a command without the device id of the pairing");
      return {};
    }
    const Bytes payload(packet.begin() + 0x38, packet.end());
    const Bytes plain = Aes(payload, pairing ? kPairingKey : key_, false);
    if (Sum(plain, SIZE_MAX - 1) != Get16(packet, 0x34)) {
      Fault("a payload whose checksum is wrong (the wrong key?)");
      return {};
    }
    if (pairing) return Pairing(packet, plain);
    if (command == 0x6a) return Code(packet, plain);
    Fault("an unknown command " + std::to_string(command));
    return {};
  }

  Bytes Answer(const Bytes& packet, int16_t error, Bytes plain, const uint8_t* key) {
    plain.resize((plain.size() + 15) / 16 * 16);
    Bytes answer(0x38);
    std::memcpy(answer.data(), packet.data(), 8);
    Put16(answer, 0x22, static_cast<uint16_t>(error));
    Put16(answer, 0x24, options_.type);
    Put16(answer, 0x26, static_cast<uint16_t>(Get16(packet, 0x26) + 900));
    std::memcpy(&answer[0x28], &packet[0x28], 2);
    std::memcpy(&answer[0x30], id_, 4);
    Put16(answer, 0x34, Sum(plain, SIZE_MAX - 1));
    const Bytes sealed = Aes(plain, key, true);
    answer.insert(answer.end(), sealed.begin(), sealed.end());
    Put16(answer, 0x20, Sum(answer, 0x20));
    return answer;
  }

  Bytes Pairing(const Bytes& packet, const Bytes& plain) {
    if (plain.size() < 0x50 || plain[0x30] == 0) Fault("a pairing request without a name");
    if (options_.refuses_pairing) return Answer(packet, -1, {}, kPairingKey);
    Bytes handed(id_, id_ + 4);
    handed.insert(handed.end(), key_, key_ + 16);
    return Answer(packet, 0, handed, kPairingKey);
  }

  Bytes Code(const Bytes& packet, const Bytes& plain) {
    const bool length_first = (options_.type & 0xff00) != 0x2700;
    const size_t at = length_first ? 2 : 0;
    const uint32_t command = plain[at] | plain[at + 1] << 8 | plain[at + 2] << 16 |
                             static_cast<uint32_t>(plain[at + 3]) << 24;
    const size_t data = at + 4;
    if (command != 0x02 || plain.size() < data + 4 || plain[data] != 0x26) {
      Fault("a device command that is no IR send in this device's framing");
      return Answer(packet, -5, {}, key_);
    }
    const size_t length = Get16(plain, data + 2);
    if (length_first && Get16(plain, 0) != 4 + 4 + length) Fault("a wrong length before the send");
    std::vector<uint32_t> micros;
    uint64_t units = 0, edge_us = 0;
    for (size_t i = data + 4; i < data + 4 + length && i < plain.size(); ++i) {
      uint32_t value = plain[i];
      if (value == 0) {
        value = static_cast<uint32_t>(plain[i + 1] << 8 | plain[i + 2]);
        i += 2;
      }
      units += value;
      const uint64_t next_us = (units * 1'000'000 + 16'384) / 32'768;
      micros.push_back(static_cast<uint32_t>(next_us - edge_us));
      edge_us = next_us;
    }
    size_t index;
    {
      std::lock_guard lock(mutex_);
      index = codes_.size();
      codes_.push_back(micros);
    }
    if (index >= options_.silent_from) return {};
    return Answer(packet, index >= options_.refuses_codes_from ? -5 : 0, {}, key_);
  }

  Options options_;
  int fd_ = -1;
  uint16_t port_ = 0;
  uint16_t elsewhere_port_ = 0;
  int elsewhere_ = -1;  ///< a port of its own that answers come from when they come from elsewhere
  std::vector<int> more_;
  uint8_t key_[16];
  uint8_t id_[4];
  std::atomic<bool> stop_ = false;
  mutable std::mutex mutex_;
  std::vector<std::vector<uint32_t>> codes_;
  std::string faults_;
  std::thread thread_;
};

}  // namespace corvane::test
