// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/sim_run.h"
#include "deck/sound_file.h"
#include "deck/virtual_deck.h"

namespace corvane::test {

#ifdef CORVANE_CLOCK_CARD
/// ALSA configuration for the tests' card (testing/clock_sound_card.cc) of `max_rate`,
/// recording its line to `line`, and ALSA's own file output in front of it, writing what the
/// program wrote to `written`: the devices "card" and "filed".
/// With `fails` ("EPIPE", "ESTRPIPE"), every write to the card fails so.
inline std::string ClockCards(const std::string& line, const std::string& written,
                              unsigned max_rate = 96000, const std::string& fails = "") {
  return "pcm_type.corvane_clock { lib \"" CORVANE_CLOCK_CARD
         "\" }\n"
         "pcm.card { type corvane_clock line \"" +
         line + "\" max_rate " + std::to_string(max_rate) +
         (fails.empty() ? "" : " fails \"" + fails + "\"") +
         " }\n"
         "pcm.filed { type file slave.pcm \"card\" file \"" +
         written + "\" format \"wav\" }\n";
}
#endif

/// What the virtual deck made of a sound file, heard through its own receiver (SoundReceiver):
/// nothing of it comes from the program's sound.
struct HeardSound {
  deck::SoundHeard sound;
  std::vector<deck::KeyPress> presses;
  std::optional<std::string> disc_title;
  std::map<int, std::string> track_titles;
  std::vector<std::string> warnings;
  int damaged_frames = 0;  ///< frames the deck's receiver could not read
};

inline HeardSound HearFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << path;
  deck::VirtualDeck deck;
  HeardSound heard;
  heard.sound = deck::HearSoundFile(in, deck);
  EXPECT_EQ(heard.sound.error, "") << path;
  deck.Finish(heard.sound.end);
  heard.presses = deck.presses();
  heard.disc_title = deck.disc_title();
  heard.track_titles = deck.track_titles();
  heard.warnings = deck.warning_texts();
  heard.damaged_frames = deck.damaged_frames();
  return heard;
}

/// Expects the deck to have heard exactly the presses of the simulated `run`, at its carrier,
/// each at the time of the run's own (less `shift`) to within `frames` frames of the sound, and
/// to end up with the same titles.
inline void ExpectHeardAsSimulated(const HeardSound& heard, const SimRun& run,
                                   MachineTime shift = 0, double frames = 1.5) {
  EXPECT_NEAR(heard.sound.carrier_hz, run.settings.IrCarrier, run.settings.IrCarrier * 0.01);
  EXPECT_EQ(heard.disc_title, run.disc_title);
  EXPECT_EQ(heard.track_titles, run.track_titles);
  std::vector<std::string> warnings;
  for (const deck::DeckWarning& warning : run.deck_warnings) warnings.push_back(warning.text);
  EXPECT_EQ(heard.warnings, warnings);
  EXPECT_EQ(heard.damaged_frames, 0);
  ASSERT_EQ(heard.presses.size(), run.presses.size());
  const double tolerance = frames * kUnitsPerSecond / heard.sound.rate;
  for (size_t k = 0; k < run.presses.size(); ++k) {
    const deck::KeyPress& want = run.presses[k];
    const deck::KeyPress& got = heard.presses[k];
    ASSERT_EQ(got.key, want.key) << "press " << k;
    ASSERT_EQ(got.frames, want.frames) << "press " << k;
    ASSERT_NEAR(got.start, want.start - shift, tolerance) << "press " << k;
    ASSERT_NEAR(got.end, want.end - shift, tolerance) << "press " << k;
  }
}

}  // namespace corvane::test
