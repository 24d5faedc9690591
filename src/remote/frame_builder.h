// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace corvane {

/// One sample is the byte put on all eight data lines of the parallel port for one unit of
/// 600 µs (one tick of the player).
inline constexpr uint8_t MarkSample = 0xFF;
/// All lines low: a space, and the level the lines rest at between codes.
inline constexpr uint8_t SpaceSample = 0x00;

/// Capacity of a sequence's buffer. The longest code the builder sends takes 6504 samples
/// (255 one bits, kMaxFrameRepetitions frames).
inline constexpr size_t SampleBufferSize = 30000;

/// The pieces of one frame, in units (samples).
inline constexpr int kStartMarkUnits = 4;
inline constexpr int kZeroMarkUnits = 1;
inline constexpr int kOneMarkUnits = 2;
inline constexpr int kSpaceUnits = 1;
inline constexpr int kGapUnits = 43;
/// The whole frame goes out this many times, back to back, as the DOS program sends it.
inline constexpr int kFrameRepetitions = 3;
/// The most frames one code may go out with: enough for a deck that needs five in a row, and one
/// more.
inline constexpr int kMaxFrameRepetitions = 8;

/// A code is a short text: characters beyond the first 255 are not sent, so every sequence
/// fits the buffer and its count fits 16 bits.
inline constexpr size_t kMaxCodeLength = 255;

/// The output levels of one whole transmission, all repetitions included: the first `count`
/// bytes of `buffer` are in use, each MarkSample or SpaceSample. The buffer is obtained for each
/// transmission and given back with the sequence; nothing is held between codes.
struct SampleSequence {
  std::unique_ptr<uint8_t[]> buffer;
  uint16_t count = 0;

  const uint8_t* data() const { return buffer.get(); }
};

/// Builds the sequence of `code`, its frame `frames` times (1 to kMaxFrameRepetitions; values
/// outside are brought inside): a character '0' is a zero bit, any other character a one bit.
/// Pure: depends on nothing but its arguments. Throws RunTimeError (kOutOfMemory) when the
/// buffer cannot be obtained.
SampleSequence BuildSampleSequence(std::string_view code, int frames = kFrameRepetitions);

}  // namespace corvane
