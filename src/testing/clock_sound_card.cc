// SPDX-License-Identifier: MIT
// A sound card for the tests, loaded by ALSA as the PCM type corvane_clock: it plays frames at
// its rate on CLOCK_MONOTONIC, as a card's DMA takes them from the buffer, runs dry (an
// underrun) when the clock overtakes what was written, and records its line, what an LED across
// its outputs would have shown, as a WAV file when it is closed: every frame it played, and
// silence for every moment it was not playing, from its first start on. So a stall of the
// program that outlasts the buffer shows in the recording as it would on a real line.
//
//   pcm_type.corvane_clock { lib "/path/libasound_module_pcm_corvane_clock.so" }
//   pcm.card { type corvane_clock  line "/path/line.wav"  max_rate 96000 }
//
// With `fails EPIPE` (or ESTRPIPE) every write fails so, however often the stream is made ready
// again: a card that is going, or a driver that is stuck.

#include <alsa/asoundlib.h>
#include <alsa/pcm_external.h>
#include <sys/eventfd.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

int64_t NowNs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec;
}

void Put32(FILE* out, uint32_t value) {
  const unsigned char bytes[4] = {
      static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
      static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
  std::fwrite(bytes, 1, 4, out);
}

void Put16(FILE* out, uint16_t value) {
  const unsigned char bytes[2] = {static_cast<unsigned char>(value),
                                  static_cast<unsigned char>(value >> 8)};
  std::fwrite(bytes, 1, 2, out);
}

struct ClockCard {
  snd_pcm_ioplug_t io{};
  std::string line_path;
  unsigned max_rate = 192000;
  int fails = 0;  ///< the error every write gives; 0: none
  /// The line up to the present run: every frame played and every silence, two samples a frame.
  std::vector<int16_t> line;
  /// The frames written since the stream was last made ready, played or not.
  std::vector<int16_t> run;
  bool running = false;
  bool ever_started = false;
  int64_t quiet_since_ns = 0;  ///< when the line last fell silent (a stop, running dry)
  int64_t start_ns = 0;        ///< when the present run of the clock began

  int64_t Written() const { return static_cast<int64_t>(run.size() / 2); }
  int64_t Consumed(int64_t now) const {
    return (now - start_ns) * static_cast<int64_t>(io.rate) / 1'000'000'000;
  }
  int64_t TimeOfFrame(int64_t frame) const {
    return start_ns + frame * 1'000'000'000 / static_cast<int64_t>(io.rate);
  }
  void AppendSilence(int64_t ns) {
    const int64_t frames = ns * static_cast<int64_t>(io.rate) / 1'000'000'000;
    line.insert(line.end(), static_cast<size_t>(2 * std::max<int64_t>(frames, 0)), 0);
  }
  /// The run ends: its first `played` frames were heard, and the line fell silent after them.
  void EndRun(int64_t played) {
    line.insert(line.end(), run.begin(), run.begin() + 2 * played);
    run.clear();
    running = false;
    quiet_since_ns = TimeOfFrame(played);
  }
  void WriteLine() const {
    FILE* out = std::fopen(line_path.c_str(), "wb");
    if (!out) return;
    const auto data = static_cast<uint32_t>(2 * line.size());
    std::fwrite("RIFF", 1, 4, out);
    Put32(out, 36 + data);
    std::fwrite("WAVEfmt ", 1, 8, out);
    Put32(out, 16);
    Put16(out, 1);
    Put16(out, 2);
    Put32(out, io.rate);
    Put32(out, io.rate * 4);
    Put16(out, 4);
    Put16(out, 16);
    std::fwrite("data", 1, 4, out);
    Put32(out, data);
    for (int16_t sample : line) Put16(out, static_cast<uint16_t>(sample));
    std::fclose(out);
  }
};

ClockCard* CardOf(snd_pcm_ioplug_t* io) {
  return static_cast<ClockCard*>(io->private_data);
}

int Start(snd_pcm_ioplug_t* io) {
  ClockCard* card = CardOf(io);
  const int64_t now = NowNs();
  if (card->ever_started) card->AppendSilence(now - card->quiet_since_ns);
  card->ever_started = true;
  card->running = true;
  card->start_ns = now;
  return 0;
}

/// What was written but not yet played never reaches the line.
int Stop(snd_pcm_ioplug_t* io) {
  ClockCard* card = CardOf(io);
  if (card->running) {
    card->EndRun(std::min(card->Consumed(NowNs()), card->Written()));
  } else {
    card->run.clear();
  }
  return 0;
}

snd_pcm_sframes_t Pointer(snd_pcm_ioplug_t* io) {
  ClockCard* card = CardOf(io);
  if (!card->running) return 0;
  const int64_t consumed = card->Consumed(NowNs());
  const int64_t written = card->Written();
  const auto buffer = static_cast<int64_t>(io->buffer_size);
  if (consumed <= written) return static_cast<snd_pcm_sframes_t>(consumed % buffer);
  // Drained, or ran dry where the written frames end.
  if (io->state == SND_PCM_STATE_DRAINING) return static_cast<snd_pcm_sframes_t>(written % buffer);
  card->EndRun(written);
  return -EPIPE;
}

snd_pcm_sframes_t Transfer(snd_pcm_ioplug_t* io, const snd_pcm_channel_area_t* areas,
                           snd_pcm_uframes_t offset, snd_pcm_uframes_t size) {
  ClockCard* card = CardOf(io);
  if (card->fails != 0) return -card->fails;
  for (snd_pcm_uframes_t f = 0; f < size; ++f) {
    for (unsigned c = 0; c < 2; ++c) {
      const snd_pcm_channel_area_t& area = areas[c];
      const char* at =
          static_cast<const char*>(area.addr) + (area.first + area.step * (offset + f)) / 8;
      int16_t sample;
      std::memcpy(&sample, at, sizeof sample);
      card->run.push_back(sample);
    }
  }
  return static_cast<snd_pcm_sframes_t>(size);
}

int Prepare(snd_pcm_ioplug_t* io) {
  ClockCard* card = CardOf(io);
  if (!card->running) card->run.clear();
  return 0;
}

/// Plays out what was written, on the clock.
int Drain(snd_pcm_ioplug_t* io) {
  ClockCard* card = CardOf(io);
  const int64_t end = card->TimeOfFrame(card->Written());
  const timespec deadline{static_cast<time_t>(end / 1'000'000'000),
                          static_cast<long>(end % 1'000'000'000)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
  }
  return 0;
}

int Close(snd_pcm_ioplug_t* io) {
  ClockCard* card = CardOf(io);
  Stop(io);
  card->WriteLine();
  close(io->poll_fd);
  delete card;
  return 0;
}

const snd_pcm_ioplug_callback_t kCallbacks = [] {
  snd_pcm_ioplug_callback_t callbacks{};
  callbacks.start = Start;
  callbacks.stop = Stop;
  callbacks.pointer = Pointer;
  callbacks.transfer = Transfer;
  callbacks.prepare = Prepare;
  callbacks.drain = Drain;
  callbacks.close = Close;
  return callbacks;
}();

int Constrain(snd_pcm_ioplug_t* io, unsigned max_rate) {
  static const unsigned access[] = {SND_PCM_ACCESS_RW_INTERLEAVED};
  static const unsigned format[] = {SND_PCM_FORMAT_S16_LE};
  int error = snd_pcm_ioplug_set_param_list(io, SND_PCM_IOPLUG_HW_ACCESS, 1, access);
  if (error >= 0) error = snd_pcm_ioplug_set_param_list(io, SND_PCM_IOPLUG_HW_FORMAT, 1, format);
  if (error >= 0) error = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_CHANNELS, 2, 2);
  if (error >= 0)
    error = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_RATE, 8000, max_rate);
  if (error >= 0) {
    error = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_PERIOD_BYTES, 64, 1 << 20);
  }
  if (error >= 0) {
    error = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_BUFFER_BYTES, 256, 4 << 20);
  }
  if (error >= 0) error = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_PERIODS, 2, 1024);
  return error;
}

}  // namespace

extern "C" SND_PCM_PLUGIN_DEFINE_FUNC(corvane_clock) {
  (void)root;
  auto* card = new ClockCard;
  snd_config_iterator_t i, next;
  snd_config_for_each(i, next, conf) {
    snd_config_t* entry = snd_config_iterator_entry(i);
    const char* id = nullptr;
    if (snd_config_get_id(entry, &id) < 0) continue;
    const std::string key = id;
    if (key == "line") {
      const char* path = nullptr;
      if (snd_config_get_string(entry, &path) >= 0) card->line_path = path;
    } else if (key == "max_rate") {
      long rate = 0;
      if (snd_config_get_integer(entry, &rate) >= 0) card->max_rate = static_cast<unsigned>(rate);
    } else if (key == "fails") {
      const char* error = nullptr;
      if (snd_config_get_string(entry, &error) >= 0) {
        card->fails = std::string(error) == "ESTRPIPE" ? ESTRPIPE : EPIPE;
      }
    }
  }
  if (stream != SND_PCM_STREAM_PLAYBACK || card->line_path.empty()) {
    delete card;
    return -EINVAL;
  }
  card->io.version = SND_PCM_IOPLUG_VERSION;
  card->io.name = "Corvane's clock card for tests";
  card->io.callback = &kCallbacks;
  card->io.private_data = card;
  card->io.poll_fd = eventfd(1, EFD_CLOEXEC | EFD_NONBLOCK);  // never waited on
  card->io.poll_events = POLLOUT;
  int error = snd_pcm_ioplug_create(&card->io, name, stream, mode);
  if (error < 0) {
    close(card->io.poll_fd);
    delete card;
    return error;
  }
  error = Constrain(&card->io, card->max_rate);
  if (error < 0) {
    snd_pcm_ioplug_delete(&card->io);
    return error;
  }
  *pcmp = card->io.pcm;
  return 0;
}

extern "C" {
SND_PCM_PLUGIN_SYMBOL(corvane_clock)
}
