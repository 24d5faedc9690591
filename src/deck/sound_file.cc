// SPDX-License-Identifier: MIT
#include "deck/sound_file.h"

#include <array>
#include <limits>
#include <vector>

#include "deck/sound_receiver.h"

namespace corvane::deck {
namespace {

uint32_t Little32(const char* bytes) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(bytes[i]);
  return value;
}

uint16_t Little16(const char* bytes) {
  return static_cast<uint16_t>(static_cast<uint8_t>(bytes[0]) | static_cast<uint8_t>(bytes[1])
                                                                    << 8);
}

struct Chunk {
  std::string id;
  uint32_t size = 0;
};

bool NextChunk(std::istream& in, Chunk& chunk) {
  std::array<char, 8> header{};
  if (!in.read(header.data(), header.size())) return false;
  chunk.id.assign(header.data(), 4);
  chunk.size = Little32(header.data() + 4);
  return true;
}

/// Reads up to the start of the samples; the data chunk's size in bytes (or the most there is).
bool ReadHeader(std::istream& in, SoundHeard& heard, uint64_t& data_bytes) {
  std::array<char, 12> riff{};
  if (!in.read(riff.data(), riff.size()) || std::string(riff.data(), 4) != "RIFF" ||
      std::string(riff.data() + 8, 4) != "WAVE") {
    heard.error = "not a WAV file";
    return false;
  }
  bool format_seen = false;
  for (Chunk chunk; NextChunk(in, chunk);) {
    if (chunk.id == "data") {
      if (!format_seen) break;
      const bool unfilled = chunk.size == 0 || chunk.size == std::numeric_limits<uint32_t>::max();
      data_bytes = unfilled ? std::numeric_limits<uint64_t>::max() : chunk.size;
      return true;
    }
    std::vector<char> body(chunk.size + (chunk.size & 1));
    if (!in.read(body.data(), static_cast<std::streamsize>(body.size()))) break;
    if (chunk.id != "fmt " || chunk.size < 16) continue;
    const uint16_t tag = Little16(body.data());
    const uint16_t channels = Little16(body.data() + 2);
    const uint16_t bits = Little16(body.data() + 14);
    if ((tag != 1 && tag != 0xFFFE) || channels != 2 || bits != 16) {
      heard.error = "not 16-bit PCM in two channels";
      return false;
    }
    heard.rate = Little32(body.data() + 4);
    format_seen = heard.rate > 0;
  }
  heard.error = "no sound data";
  return false;
}

}  // namespace

SoundHeard HearSoundFile(std::istream& in, PortDevice& line) {
  SoundHeard heard;
  uint64_t data_bytes = 0;
  if (!ReadHeader(in, heard, data_bytes)) return heard;
  SoundReceiver receiver(heard.rate, line);
  std::vector<char> bytes(1 << 16);
  std::vector<int16_t> samples;
  while (data_bytes >= 4 && in) {
    const uint64_t want = std::min<uint64_t>(bytes.size(), data_bytes) & ~uint64_t{3};
    in.read(bytes.data(), static_cast<std::streamsize>(want));
    const auto got = static_cast<size_t>(in.gcount()) & ~size_t{3};
    data_bytes -= got;
    samples.resize(got / 2);
    for (size_t i = 0; i < samples.size(); ++i) {
      samples[i] = static_cast<int16_t>(Little16(bytes.data() + 2 * i));
    }
    receiver.Take(samples);
    if (got < want) break;
  }
  receiver.Finish();
  heard.frames = receiver.frames();
  heard.end = receiver.TimeOfFrame(receiver.frames());
  heard.carrier_hz = receiver.carrier_hz();
  heard.marks = receiver.marks();
  return heard;
}

}  // namespace corvane::deck
