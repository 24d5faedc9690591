// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <istream>
#include <string>

#include "platform/machine_time.h"
#include "platform/pc/pc_core.h"

namespace corvane::deck {

/// What a sound file held, as the deck's receiver heard it.
struct SoundHeard {
  uint32_t rate = 0;      ///< frames per second
  int64_t frames = 0;     ///< frames read
  MachineTime end = 0;    ///< machine time at the end of the last frame
  double carrier_hz = 0;  ///< the light's carrier during the marks (SoundReceiver)
  int64_t marks = 0;      ///< marks handed on
  std::string error;      ///< why the file could not be read; empty when it could
};

/// Reads a WAV file of 16-bit PCM in two channels, as a sound output would play it, and hands
/// what two infrared LEDs across its channels would show the deck to `line` (SoundReceiver),
/// from machine time 0 at the first frame. The data runs to the end of its chunk, or to the end
/// of the file when the chunk's size was never filled in (a stream written as it went).
SoundHeard HearSoundFile(std::istream& in, PortDevice& line);

}  // namespace corvane::deck
