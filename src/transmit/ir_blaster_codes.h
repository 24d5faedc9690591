// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace corvane {

/// What the network IR blasters take of a code, shared by their senders on the host and their
/// twins in the simulation, so that a preview times each code as the device will play it.

/// A Broadlink RM counts its pulses in units of 2^-15 s (30.52 µs).
inline constexpr uint32_t kBroadlinkUnitsPerSecond = 32768;

/// A pulse list (pulse, space, ..., pulse, in µs) and the space after it in the Broadlink RM's
/// units, as its send command takes them: on and off durations in pairs, the space after the
/// last pulse the last off. Each edge is rounded from its exact time, so the code keeps its
/// length to half a unit; no duration is below one unit or above 65535 (2 s).
std::vector<uint32_t> ToBroadlinkUnits(std::span<const uint32_t> durations, uint32_t space_after);

/// The microseconds the device plays `units` in, each edge rounded from its exact time.
std::vector<uint32_t> BroadlinkMicros(std::span<const uint32_t> units);

/// The microseconds a Broadlink RM plays a pulse list in (ToBroadlinkUnits), without the space
/// after it, which is silence the program waits itself.
std::vector<uint32_t> BroadlinkPlayed(std::span<const uint32_t> durations, uint32_t space_after);

/// The IR data of the Broadlink send command for `units` (ToBroadlinkUnits): 0x26 (infrared),
/// the repeat count 0 (the list holds every frame), the length of what follows as a 16-bit
/// little-endian number, then each duration as one byte, or as 0x00 and two bytes big-endian when
/// it is above 255.
std::vector<uint8_t> BroadlinkIrData(std::span<const uint32_t> units);

/// A serial IR sender of the IR Toy protocol counts its pulses in units of 21.33 µs (1/46875 s).
inline constexpr uint32_t kIrToyUnitsPerSecond = 46875;

/// A pulse list (pulse, space, ..., pulse, in µs) in the IR Toy's units, each edge rounded from
/// its exact time; no duration is below one unit or above 0xFFFE (0xFFFF ends the data).
std::vector<uint32_t> ToIrToyUnits(std::span<const uint32_t> durations);

/// The microseconds an IR Toy plays a pulse list in (ToIrToyUnits), each edge rounded.
std::vector<uint32_t> IrToyPlayed(std::span<const uint32_t> durations, uint32_t space_after);

/// What the IR Toy's transmit command takes for `units`: each as 16 bits, the high byte first,
/// then 0xFF 0xFF, which ends the code.
std::vector<uint8_t> IrToyData(std::span<const uint32_t> units);

/// Why a Tasmota device cannot send at `carrier_hz`, its IRsend taking no unmodulated signal (0
/// asks it for its default of 38 kHz); nullopt when it can.
std::optional<std::string> TasmotaCarrierProblem(uint16_t carrier_hz);

}  // namespace corvane
