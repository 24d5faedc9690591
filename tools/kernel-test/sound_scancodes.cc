// SPDX-License-Identifier: MIT
// Listens to a sound card's capture device as two infrared LEDs across its channels would show
// it to the deck, and decodes it with the deck's own receivers (deck::SoundReceiver, then
// deck::SircReceiver), none of them the program's: every frame found, in order, one line each on
// stdout, as lirc_scancodes writes what the kernel decoded ("sony12:<address << 16 | command>",
// "sony20:<address << 16 | extended << 8 | command>", in hex). Exits 0 once COUNT codes' frames
// are in, 1 when no frame comes for IDLE_MS milliseconds before that. Captures 16-bit stereo at
// 96 kHz, so that the loopback card's playback side takes that rate too. Writes "ready" on
// stderr once it listens, and the carrier it measured at the end.
//
//   sound_scancodes DEVICE COUNT [IDLE_MS]

#include <alsa/asoundlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "deck/sirc_receiver.h"
#include "deck/sound_receiver.h"

namespace {

using corvane::MachineTime;
using corvane::deck::DeckKey;

constexpr unsigned kRate = 96000;
/// The fixed tail of a keyboard code, as sent after its eight character bits.
constexpr unsigned kTailLow = 0b1101;       // bits 8 to 11, the top of the kernel's address
constexpr unsigned kTailHigh = 0b01100001;  // bits 12 to 19, the kernel's extended byte

/// Prints every frame in the kernel decoder's notation.
class Printer final : public corvane::deck::FrameSink {
 public:
  void OnFrame(const corvane::deck::ReceivedFrame& frame) override {
    const unsigned value = frame.key.value;
    if (frame.key.kind == DeckKey::Kind::kCommand) {
      std::printf("sony12:%06x\n", 15u << 16 | value);
    } else {
      const unsigned address = (value >> 7) | kTailLow << 1;
      std::printf("sony20:%06x\n", address << 16 | kTailHigh << 8 | (value & 0x7F));
    }
    std::fflush(stdout);
    ++frames;
  }
  void OnRejected(MachineTime, const std::string& reason) override {
    std::fprintf(stderr, "sound_scancodes: %s\n", reason.c_str());
  }
  long frames = 0;
};

/// The receiver module's output into the SIRC receiver; the line's rest closes frames in time.
class Line final : public corvane::PortDevice {
 public:
  explicit Line(corvane::deck::SircReceiver& sirc) : sirc_(sirc) {}
  void Write(uint16_t, uint8_t value, MachineTime when) override {
    mark_ = value != 0;
    sirc_.Level(mark_, when);
  }
  void Rest(MachineTime now) {
    if (!mark_) sirc_.Level(false, now);
  }

 private:
  corvane::deck::SircReceiver& sirc_;
  bool mark_ = false;
};

[[noreturn]] void Fail(const char* what, int error) {
  std::fprintf(stderr, "sound_scancodes: %s: %s\n", what, snd_strerror(error));
  std::exit(2);
}

snd_pcm_t* OpenCapture(const char* device) {
  snd_pcm_t* pcm = nullptr;
  if (int e = snd_pcm_open(&pcm, device, SND_PCM_STREAM_CAPTURE, 0); e < 0) Fail(device, e);
  if (int e = snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 2,
                                 kRate, 0, 500000);
      e < 0) {
    Fail("cannot capture 16-bit stereo at 96 kHz", e);
  }
  if (int e = snd_pcm_start(pcm); e < 0) Fail("cannot start", e);
  return pcm;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: sound_scancodes DEVICE COUNT [IDLE_MS]\n");
    return 2;
  }
  const long frames_wanted = 3 * std::strtol(argv[2], nullptr, 10);
  const auto idle = std::chrono::milliseconds(argc > 3 ? std::atoi(argv[3]) : 10000);
  snd_pcm_t* pcm = OpenCapture(argv[1]);
  Printer printer;
  corvane::deck::SircReceiver sirc(printer);
  Line line(sirc);
  corvane::deck::SoundReceiver sound(kRate, line);
  std::fprintf(stderr, "ready\n");
  std::vector<int16_t> samples(2 * kRate / 50);
  auto last_frame = std::chrono::steady_clock::now();
  long seen = 0;
  while (printer.frames < frames_wanted) {
    const snd_pcm_sframes_t got =
        snd_pcm_readi(pcm, samples.data(), static_cast<snd_pcm_uframes_t>(samples.size() / 2));
    if (got < 0) {
      std::fprintf(stderr, "sound_scancodes: capture: %s\n", snd_strerror(static_cast<int>(got)));
      if (snd_pcm_recover(pcm, static_cast<int>(got), 1) < 0) return 2;
      continue;
    }
    sound.Take(std::span(samples.data(), static_cast<size_t>(2 * got)));
    line.Rest(sound.TimeOfFrame(sound.frames()));
    const auto now = std::chrono::steady_clock::now();
    if (printer.frames != seen) {
      seen = printer.frames;
      last_frame = now;
    } else if (now - last_frame > idle) {
      std::fprintf(stderr, "sound_scancodes: no frame for %lld ms after %ld of %ld frames\n",
                   static_cast<long long>(idle.count()), printer.frames, frames_wanted);
      return 1;
    }
  }
  std::fprintf(stderr, "sound_scancodes: carrier %.0f Hz\n", sound.carrier_hz());
  snd_pcm_close(pcm);
  return 0;
}
