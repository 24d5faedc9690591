// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace corvane {

/// The Tasmota command that sends a raw infrared code: "IRsend <carrier Hz>,<durations>", the
/// durations (pulse, space, ..., pulse, in µs) in the compact form of the firmware since 9.0:
/// each duration with its sign ('+' a pulse, '-' a space) the first time its value comes, and
/// after that as the letter of that value ('A' for the first value, 'B' for the next, up to 'Z';
/// upper case for a pulse, lower case for a space). A SIRC code takes about 200 characters
/// so, well within the length of a command; as plain numbers it would take over 600.
std::string TasmotaIrSend(std::span<const uint32_t> durations, uint16_t carrier_hz);

/// Whether the firmware's JSON answer holds `member`, written without spaces and in lower case
/// (`"irsend":"done"`): the firmware spaces and capitalises its members as its version likes.
bool TasmotaAnswerSays(const std::string& answer, const std::string& member);

}  // namespace corvane
