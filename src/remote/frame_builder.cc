// SPDX-License-Identifier: MIT
#include "remote/frame_builder.h"

#include <algorithm>
#include <new>

#include "platform/program_exit.h"

namespace corvane {
namespace {

/// Writes `units` samples of `level` at `out` and returns the position after them.
uint8_t* Put(uint8_t* out, uint8_t level, int units) {
  return std::fill_n(out, units, level);
}

// Ends each mark with its own space, so the last mark of a frame is followed by 1 + 43 = 44 spaces
// once the gap is added.
uint8_t* PutMark(uint8_t* out, int mark_units) {
  out = Put(out, MarkSample, mark_units);
  return Put(out, SpaceSample, kSpaceUnits);
}

uint8_t* PutFrame(uint8_t* out, std::string_view code) {
  out = PutMark(out, kStartMarkUnits);
  for (const char bit : code) out = PutMark(out, bit == '0' ? kZeroMarkUnits : kOneMarkUnits);
  return Put(out, SpaceSample, kGapUnits);
}

std::unique_ptr<uint8_t[]> ObtainBuffer() {
  std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[SampleBufferSize]);
  // The nothrow `new` gives null on failure, which becomes a RunTimeError here instead of
  // std::bad_alloc.
  if (!buffer) throw RunTimeError{Fault::kOutOfMemory, "out of memory for a code's samples"};
  return buffer;
}

}  // namespace

SampleSequence BuildSampleSequence(std::string_view code, int frames) {
  // Both limits keep the writes inside the buffer, as nothing below checks for space: at most 8 *
  // (4 + 1 + 255 * 3 + 43) = 6504 samples.
  code = code.substr(0, std::min(code.size(), kMaxCodeLength));
  frames = std::clamp(frames, 1, kMaxFrameRepetitions);
  SampleSequence sequence{ObtainBuffer(), 0};
  uint8_t* out = sequence.buffer.get();
  for (int i = 0; i < frames; ++i) out = PutFrame(out, code);
  sequence.count = static_cast<uint16_t>(out - sequence.buffer.get());
  return sequence;
}

}  // namespace corvane
