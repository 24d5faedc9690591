// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace corvane::broadlink {

/// The Broadlink devices' local protocol (UDP, port 80): the packets, their checksums and the
/// AES-128-CBC their payloads travel in. Pure: the sockets and the waits are the sender's.

inline constexpr uint16_t kPort = 80;

using Key = std::array<uint8_t, 16>;

/// The key and initialisation vector of the protocol itself: every device takes the pairing
/// request in them and answers it so. They are public constants of the protocol that any peer
/// must speak, not secrets; the device's own key, which the pairing hands out, is.
inline constexpr Key kPairingKey = {0x09, 0x76, 0x28, 0x34, 0x3f, 0xe9, 0x9e, 0x23,
                                    0x76, 0x5c, 0x15, 0x13, 0xac, 0xcf, 0x8b, 0x02};
inline constexpr Key kProtocolIv = {0x56, 0x2e, 0x17, 0x99, 0x6d, 0x09, 0x3d, 0x28,
                                    0xdd, 0xb3, 0xba, 0x69, 0x5a, 0x2e, 0x6f, 0x58};

/// The commands of the packets sent.
inline constexpr uint16_t kPairCommand = 0x0065;
inline constexpr uint16_t kDeviceCommand = 0x006a;
/// The commands of the device's answers to them.
inline constexpr uint16_t kPairAnswer = 0x03e9;
inline constexpr uint16_t kDeviceAnswer = 0x03ee;
/// In a device command's payload: send the IR data that follows.
inline constexpr uint32_t kSendData = 0x02;

/// The checksum of the protocol: 0xbeaf plus every byte, kept to 16 bits.
uint16_t Checksum(std::span<const uint8_t> bytes);

/// The search packet: 48 bytes with the local time, the address and port the answer may go to,
/// and the search command (6).
std::vector<uint8_t> SearchPacket(const std::tm& local_time, long gmt_offset_s,
                                  std::array<uint8_t, 4> local_ip, uint16_t local_port);

/// What a device tells of itself in its answer to the search.
struct DeviceInfo {
  uint16_t type = 0;
  std::string name;  ///< as the device gives it, control characters (C0, DEL, C1) made '?'
  bool locked = false;
};

/// The device's answer to the search, or nullopt for a datagram that is not one whole (too short,
/// a wrong checksum, another command), with `problem` saying what it is ("a reply of 20 bytes,
/// too short for an answer to the search").
std::optional<DeviceInfo> ParseSearchAnswer(std::span<const uint8_t> bytes, std::string& problem);

/// Whether `device_type` is one of the protocol's IR devices (the RM family), which take the
/// send command; a smart plug, a sensor or a light of the same protocol does not.
bool IsIrDevice(uint16_t device_type);

/// The devices of the first generation (RM2, RM mini 3 of before 2020), their types 0x27xx, take
/// a device command's payload bare; the later ones (RM4, RM4 mini, the RM mini 3 of a newer
/// firmware) take it after its length.
bool TakesLengthFirst(uint16_t device_type);

/// What a command packet carries besides its payload.
struct CommandHeader {
  uint16_t device_type = 0;
  uint16_t command = 0;
  uint16_t count = 0;  ///< the packet's number, one more for each packet sent
  std::array<uint8_t, 4> device_id{};
};

/// A command packet: the 56-byte header, then `payload` padded with zeros to whole AES blocks
/// and encrypted with `key` (and the protocol's IV). Empty when the cipher fails.
std::vector<uint8_t> CommandPacket(const CommandHeader& header, std::span<const uint8_t> payload,
                                   const Key& key);

/// A device's answer to a command: its error code (0 when it did as asked) and its payload,
/// decrypted with `key`.
struct Answer {
  int16_t error = 0;
  uint16_t command = 0;  ///< kPairAnswer, kDeviceAnswer
  uint16_t count = 0;    ///< the count of the packet it answers
  std::vector<uint8_t> payload;
};

/// The answer in `bytes`; nullopt for anything that is not one whole (too short, another magic,
/// a wrong checksum, a payload that is no whole AES blocks or does not decrypt).
std::optional<Answer> ParseAnswer(std::span<const uint8_t> bytes, const Key& key);

/// The payload of the pairing request: who asks ("corvane").
std::vector<uint8_t> PairingPayload();

/// The device id and key a pairing answer's payload hands out; nullopt when it holds none.
struct Pairing {
  std::array<uint8_t, 4> device_id{};
  Key key{};
};
std::optional<Pairing> ParsePairing(std::span<const uint8_t> payload);

/// The payload of the command that sends `ir_data` (BroadlinkIrData), in the device's framing.
std::vector<uint8_t> SendPayload(std::span<const uint8_t> ir_data, bool length_first);

/// Overwrites a key where the compiler cannot leave it out, so that a device's key does not
/// outlive its use in memory.
void Forget(Key& key);

}  // namespace corvane::broadlink
