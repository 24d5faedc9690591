// SPDX-License-Identifier: MIT
#include "app/sim_calibration.h"

#include <gtest/gtest.h>

#include <sstream>

#include "testing/deck_profiles.h"

namespace corvane {
namespace {

/// What a profile makes a deck do, as far as a calibration on one scratch track can see it.
std::string Behaviour(const deck::DeckProfile& p) {
  std::ostringstream out;
  out << "keyboard " << p.keyboard_codes << " keys " << p.character_keys << " frames "
      << p.frames_per_press << " pause " << p.press_pause_ms << " title " << p.title_length;
  if (p.keyboard_codes) {
    out << " stores ";
    for (int ch = 0x20; ch < 0x7F; ++ch) {
      const std::optional<char> stored = p.KeyboardStores(static_cast<uint8_t>(ch));
      out << (stored ? *stored : '_');
    }
  }
  if (p.character_keys) {
    out << " keys ";
    for (const char ch : std::string_view("/?!()-.' 09AZaz")) {
      out << (p.character_key_characters.test(static_cast<uint8_t>(ch)) ? ch : '_');
    }
  }
  return out.str();
}

TEST(SimCalibrationTest, TheCalibrationFindsTheProfileOfTheDeckItTalksTo) {
  std::vector<test::TestDeckProfile> profiles = test::TestDeckProfiles();
  profiles.push_back({"default", ""});
  for (const test::TestDeckProfile& truth_file : profiles) {
    SCOPED_TRACE(truth_file.name);
    const deck::DeckProfile truth = test::DeckOf(truth_file.text);
    std::ostringstream dialogue;
    std::ostringstream err;
    const SimCalibration found = CalibrateOnVirtualDeck(truth, dialogue, err);
    ASSERT_EQ(found.exit_code, 0) << found.unreadable << err.str() << dialogue.str();
    ASSERT_TRUE(found.profile);
    EXPECT_EQ(Behaviour(test::DeckOf(*found.profile)), Behaviour(truth))
        << *found.profile << dialogue.str();
  }
}

TEST(SimCalibrationTest, ADeckWhoseDisplayNoAnswerFitsEndsWithoutAProfile) {
  const struct {
    const char* truth;
    const char* why;
  } cases[] = {
      // Slower than the calibration's own pause: even the keys that open the name entry are lost.
      {"PressPause=700", "the deck showed none of the letters"},
      // Too short for the pause title, which it cuts.
      {"TitleLength=10", "a digit that came after a shorter pause"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.truth);
    std::ostringstream dialogue;
    std::ostringstream err;
    const SimCalibration found = CalibrateOnVirtualDeck(test::DeckOf(c.truth), dialogue, err);
    EXPECT_EQ(found.exit_code, 1);
    EXPECT_FALSE(found.profile);
    EXPECT_NE(found.unreadable.find(c.why), std::string::npos) << found.unreadable;
  }
}

}  // namespace
}  // namespace corvane
