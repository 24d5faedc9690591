// SPDX-License-Identifier: MIT
#include "transmit/host/broadlink_protocol.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <algorithm>
#include <memory>

namespace corvane::broadlink {

namespace {

constexpr size_t kSearchSize = 0x30;
constexpr size_t kHeaderSize = 0x38;
constexpr size_t kBlock = 16;
constexpr uint8_t kMagic[] = {0x5a, 0xa5, 0xaa, 0x55, 0x5a, 0xa5, 0xaa, 0x55};
constexpr char kOurName[] = "corvane";

void PutLe16(std::vector<uint8_t>& bytes, size_t at, uint16_t value) {
  bytes[at] = static_cast<uint8_t>(value);
  bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

uint16_t Le16(std::span<const uint8_t> bytes, size_t at) {
  return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

/// `in` through AES-128-CBC with the protocol's IV, without padding (the protocol pads with
/// zeros itself); empty when the cipher fails or `in` is no whole blocks.
std::vector<uint8_t> Cipher(std::span<const uint8_t> in, const Key& key, bool encrypt) {
  if (in.size() % kBlock != 0) return {};
  const std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(
      EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  if (!context || EVP_CipherInit_ex(context.get(), EVP_aes_128_cbc(), nullptr, key.data(),
                                    kProtocolIv.data(), encrypt ? 1 : 0) != 1) {
    return {};
  }
  EVP_CIPHER_CTX_set_padding(context.get(), 0);
  std::vector<uint8_t> out(in.size() + kBlock);
  int written = 0;
  int last = 0;
  if (EVP_CipherUpdate(context.get(), out.data(), &written, in.data(),
                       static_cast<int>(in.size())) != 1 ||
      EVP_CipherFinal_ex(context.get(), out.data() + written, &last) != 1) {
    return {};
  }
  out.resize(static_cast<size_t>(written + last));
  return out;
}

uint16_t ChecksumWithout(std::span<const uint8_t> bytes, size_t checksum_at) {
  return static_cast<uint16_t>(Checksum(bytes) - bytes[checksum_at] - bytes[checksum_at + 1]);
}

}  // namespace

uint16_t Checksum(std::span<const uint8_t> bytes) {
  uint32_t sum = 0xbeaf;
  for (uint8_t byte : bytes) sum += byte;
  return static_cast<uint16_t>(sum);
}

std::vector<uint8_t> SearchPacket(const std::tm& local_time, long gmt_offset_s,
                                  std::array<uint8_t, 4> local_ip, uint16_t local_port) {
  std::vector<uint8_t> packet(kSearchSize);
  const auto hours = static_cast<int32_t>(gmt_offset_s / 3600);
  for (int i = 0; i < 4; ++i) packet[0x08 + i] = static_cast<uint8_t>(hours >> (8 * i));
  PutLe16(packet, 0x0c, static_cast<uint16_t>(local_time.tm_year + 1900));
  packet[0x0e] = static_cast<uint8_t>(local_time.tm_sec);
  packet[0x0f] = static_cast<uint8_t>(local_time.tm_min);
  packet[0x10] = static_cast<uint8_t>(local_time.tm_hour);
  packet[0x11] = static_cast<uint8_t>(local_time.tm_wday == 0 ? 7 : local_time.tm_wday);
  packet[0x12] = static_cast<uint8_t>(local_time.tm_mday);
  packet[0x13] = static_cast<uint8_t>(local_time.tm_mon + 1);
  std::copy(local_ip.begin(), local_ip.end(), packet.begin() + 0x18);
  PutLe16(packet, 0x1c, local_port);
  packet[0x26] = 0x06;
  PutLe16(packet, 0x20, Checksum(packet));
  return packet;
}

std::optional<DeviceInfo> ParseSearchAnswer(std::span<const uint8_t> bytes, std::string& problem) {
  constexpr size_t kNameAt = 0x40;
  constexpr size_t kLockAt = 0x7f;
  constexpr uint8_t kSearchAnswer = 0x07;
  if (bytes.size() < kNameAt) {
    problem = "a reply of " + std::to_string(bytes.size()) +
              " bytes, too short for an answer to the search";
    return std::nullopt;
  }
  if (ChecksumWithout(bytes, 0x20) != Le16(bytes, 0x20)) {
    problem = "a reply whose checksum is wrong";
    return std::nullopt;
  }
  if (bytes[0x26] != kSearchAnswer) {
    problem = "a reply that is no answer to the search";
    return std::nullopt;
  }
  DeviceInfo info;
  info.type = Le16(bytes, 0x34);
  for (size_t i = kNameAt; i < std::min(bytes.size(), kLockAt) && bytes[i] != 0; ++i) {
    const uint8_t c = bytes[i];
    const bool control = c < 0x20 || c == 0x7f || (c >= 0x80 && c < 0xa0);
    info.name += control ? '?' : static_cast<char>(c);
  }
  info.locked = bytes.size() > kLockAt && bytes[kLockAt] != 0;
  return info;
}

bool IsIrDevice(uint16_t device_type) {
  // The RM2, RM mini and RM pro of the first generation, then the RM4, RM4 mini, RM4 pro and the
  // RM mini 3 of the newer firmwares.
  static constexpr uint16_t kIrDevices[] = {
      0x2712, 0x272a, 0x2737, 0x273d, 0x277c, 0x2783, 0x2787, 0x278b, 0x278f, 0x2797, 0x279d,
      0x27a1, 0x27a6, 0x27a9, 0x27c2, 0x27c3, 0x27c7, 0x27cc, 0x27cd, 0x27d0, 0x27d1, 0x27d3,
      0x27dc, 0x27de, 0x51da, 0x520b, 0x520c, 0x520d, 0x5211, 0x5212, 0x5213, 0x5216, 0x5218,
      0x5f36, 0x6026, 0x6070, 0x610e, 0x610f, 0x6113, 0x6184, 0x61a2, 0x62bc, 0x62be, 0x6364,
      0x648d, 0x649b, 0x6507, 0x6508, 0x6539, 0x653a, 0x653c};
  return std::find(std::begin(kIrDevices), std::end(kIrDevices), device_type) !=
         std::end(kIrDevices);
}

bool TakesLengthFirst(uint16_t device_type) {
  return (device_type & 0xff00) != 0x2700;
}

std::vector<uint8_t> CommandPacket(const CommandHeader& header, std::span<const uint8_t> payload,
                                   const Key& key) {
  std::vector<uint8_t> plain(payload.begin(), payload.end());
  plain.resize((plain.size() + kBlock - 1) / kBlock * kBlock);
  const std::vector<uint8_t> sealed = Cipher(plain, key, true);
  if (sealed.size() != plain.size()) return {};
  std::vector<uint8_t> packet(kHeaderSize);
  std::copy(std::begin(kMagic), std::end(kMagic), packet.begin());
  PutLe16(packet, 0x24, header.device_type);
  PutLe16(packet, 0x26, header.command);
  PutLe16(packet, 0x28, header.count);
  std::copy(header.device_id.begin(), header.device_id.end(), packet.begin() + 0x30);
  PutLe16(packet, 0x34, Checksum(plain));
  packet.insert(packet.end(), sealed.begin(), sealed.end());
  PutLe16(packet, 0x20, Checksum(packet));
  return packet;
}

std::optional<Answer> ParseAnswer(std::span<const uint8_t> bytes, const Key& key) {
  if (bytes.size() < kHeaderSize ||
      !std::equal(std::begin(kMagic), std::end(kMagic), bytes.begin()))
    return std::nullopt;
  if (ChecksumWithout(bytes, 0x20) != Le16(bytes, 0x20)) return std::nullopt;
  Answer answer;
  answer.error = static_cast<int16_t>(Le16(bytes, 0x22));
  answer.command = Le16(bytes, 0x26);
  answer.count = Le16(bytes, 0x28);
  const std::span<const uint8_t> sealed = bytes.subspan(kHeaderSize);
  if (sealed.empty()) return answer;
  answer.payload = Cipher(sealed, key, false);
  if (answer.payload.size() != sealed.size()) return std::nullopt;
  return answer;
}

std::vector<uint8_t> PairingPayload() {
  std::vector<uint8_t> payload(0x50);
  std::fill(payload.begin() + 0x04, payload.begin() + 0x13, '1');  // who asks, 15 digits
  payload[0x13] = 0x01;
  payload[0x2d] = 0x01;
  std::copy(std::begin(kOurName), std::end(kOurName), payload.begin() + 0x30);
  return payload;
}

std::optional<Pairing> ParsePairing(std::span<const uint8_t> payload) {
  if (payload.size() < 0x14) return std::nullopt;
  Pairing pairing;
  std::copy_n(payload.begin(), 4, pairing.device_id.begin());
  std::copy_n(payload.begin() + 4, pairing.key.size(), pairing.key.begin());
  return pairing;
}

std::vector<uint8_t> SendPayload(std::span<const uint8_t> ir_data, bool length_first) {
  std::vector<uint8_t> payload;
  if (length_first) {
    const size_t length = 4 + ir_data.size();
    payload = {static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8)};
  }
  for (int i = 0; i < 4; ++i) payload.push_back(static_cast<uint8_t>(kSendData >> (8 * i)));
  payload.insert(payload.end(), ir_data.begin(), ir_data.end());
  return payload;
}

void Forget(Key& key) {
  OPENSSL_cleanse(key.data(), key.size());
}

}  // namespace corvane::broadlink
