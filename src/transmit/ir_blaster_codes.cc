// SPDX-License-Identifier: MIT
#include "transmit/ir_blaster_codes.h"

#include <algorithm>

namespace corvane {

namespace {

// Converts pulse lists between microseconds and the time units of two IR devices, and packs the
// units into the bytes each one takes. Lists go through Rescaled and are then clamped to what the
// byte format can express; the Played functions send the clamped units back through Rescaled, so
// they show the rounding and the limits the device will apply.
constexpr uint64_t kMicrosPerSecond = 1'000'000;
constexpr uint32_t kLongestUnits = 0xFFFF;

/// `value` × `numerator` / `denominator`, rounded to the nearest.
uint64_t Scaled(uint64_t value, uint64_t numerator, uint64_t denominator) {
  // Adding half the denominator first makes the truncating division round to nearest: 600 µs at
  // 32768 units a second is 19.66, which gives 20.
  return (value * numerator + denominator / 2) / denominator;
}

/// `durations` counted in 1/`from` s as durations in 1/`to` s, each edge rounded from its exact
/// time so that nothing drifts.
std::vector<uint32_t> Rescaled(std::span<const uint32_t> durations, uint64_t from, uint64_t to) {
  std::vector<uint32_t> rescaled;
  uint64_t edge = 0;
  uint64_t scaled_edge = 0;
  for (uint32_t duration : durations) {
    // Rounds the running total and emits differences, so errors do not add up: three durations of
    // 600 µs end at 19.66, 39.32 and 58.98 units, rounded to 20, 39 and 59, and come out as 20, 19
    // and 20.
    edge += duration;
    const uint64_t next = Scaled(edge, to, from);
    rescaled.push_back(static_cast<uint32_t>(next - scaled_edge));
    scaled_edge = next;
  }
  return rescaled;
}

}  // namespace

std::vector<uint32_t> ToBroadlinkUnits(std::span<const uint32_t> durations, uint32_t space_after) {
  std::vector<uint32_t> list(durations.begin(), durations.end());
  list.push_back(space_after);
  std::vector<uint32_t> units = Rescaled(list, kMicrosPerSecond, kBroadlinkUnitsPerSecond);
  // A short duration can round to 0, and a 0 byte would read as the prefix of the two-byte form in
  // BroadlinkIrData.
  for (uint32_t& unit : units) unit = std::clamp(unit, uint32_t{1}, kLongestUnits);
  return units;
}

std::vector<uint32_t> BroadlinkMicros(std::span<const uint32_t> units) {
  return Rescaled(units, kBroadlinkUnitsPerSecond, kMicrosPerSecond);
}

std::vector<uint32_t> BroadlinkPlayed(std::span<const uint32_t> durations, uint32_t space_after) {
  std::vector<uint32_t> played = BroadlinkMicros(ToBroadlinkUnits(durations, space_after));
  // There is always an element to drop, since ToBroadlinkUnits appends the space even to an empty
  // list.
  played.pop_back();
  return played;
}

std::vector<uint8_t> BroadlinkIrData(std::span<const uint32_t> units) {
  constexpr size_t kHeader = 4;
  std::vector<uint8_t> data(kHeader);
  for (uint32_t unit : units) {
    // 292 is 0x0124 and becomes 0x00 0x01 0x24, while 146 is just 0x92; the low byte is pushed
    // below in both cases.
    if (unit > 0xFF) {
      data.push_back(0x00);
      data.push_back(static_cast<uint8_t>(unit >> 8));
    }
    data.push_back(static_cast<uint8_t>(unit));
  }
  const size_t length = data.size() - kHeader;
  data[0] = 0x26;  // infrared
  data[1] = 0x00;  // no repeat
  data[2] = static_cast<uint8_t>(length);
  data[3] = static_cast<uint8_t>(length >> 8);
  return data;
}

std::vector<uint32_t> ToIrToyUnits(std::span<const uint32_t> durations) {
  std::vector<uint32_t> units = Rescaled(durations, kMicrosPerSecond, kIrToyUnitsPerSecond);
  // One less than the Broadlink limit, because 0xFFFF is the end mark IrToyData appends.
  for (uint32_t& unit : units) unit = std::clamp(unit, uint32_t{1}, kLongestUnits - 1);
  return units;
}

std::vector<uint32_t> IrToyPlayed(std::span<const uint32_t> durations, uint32_t) {
  return Rescaled(ToIrToyUnits(durations), kIrToyUnitsPerSecond, kMicrosPerSecond);
}

std::vector<uint8_t> IrToyData(std::span<const uint32_t> units) {
  std::vector<uint8_t> data;
  for (uint32_t unit : units) {
    data.push_back(static_cast<uint8_t>(unit >> 8));
    data.push_back(static_cast<uint8_t>(unit));
  }
  data.push_back(0xFF);
  data.push_back(0xFF);
  return data;
}

std::optional<std::string> TasmotaCarrierProblem(uint16_t carrier_hz) {
  if (carrier_hz != 0) return std::nullopt;
  return "it sends only on a carrier, and IrCarrier=0 asks for none: aim it at the deck's IR "
         "window with IrCarrier=40000";
}

}  // namespace corvane
