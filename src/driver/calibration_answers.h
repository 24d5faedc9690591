// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace corvane {

// How the calibration reads what the user saw on the deck's display after each test title. Every
// reading gives what the answer tells, or a problem: the answer cannot be what a deck shows for
// that title, and the user is asked again.

/// A reading that went wrong: what to tell the user before asking again.
struct AnswerProblem {
  std::string why;
};

template <typename T>
using Reading = std::variant<T, AnswerProblem>;

/// The letters of the first test title: A to E as keyboard codes of 1 to 5 frames, then V to Z
/// as the deck's own character keys of 1 to 5 frames.
inline constexpr std::string_view kKeyboardLetters = "ABCDE";
inline constexpr std::string_view kKeyLetters = "VWXYZ";

/// What the first title tells: which ways of typing the deck takes, and the frames it needs.
struct FramesFound {
  bool keyboard_codes = false;
  bool character_keys = false;
  int frames = 0;

  friend bool operator==(const FramesFound&, const FramesFound&) = default;
};
Reading<FramesFound> ReadFrames(std::string_view answer);

/// The digits of the pause title: for each test i (1 to `tests`) the anchor '0' after a long
/// pause, then the digit i after the i-th, shorter, pause. The result: how many tests' digits
/// came (those of the longest pauses).
std::string PauseTitle(int tests, int came);
Reading<int> ReadPause(std::string_view answer, int tests);

/// The longest title: ten of each letter from A on, the last letter Z five times (255 in all).
std::string LongTitle();
/// The characters the deck kept of it, from the last letters of the display.
Reading<int> ReadLength(std::string_view answer);

/// A group of characters with a marker before each and one after the last, so that a character
/// the deck drops or changes is told by its place.
std::string MarkedGroup(std::string_view group, std::string_view markers);
/// What the deck made of each character of `group`: the character it shows, or nullopt when it
/// dropped it.
Reading<std::vector<std::optional<char>>> ReadMarkedGroup(std::string_view answer,
                                                          std::string_view group,
                                                          std::string_view markers);
/// A group sent without markers, whose every character must show as one character.
Reading<std::vector<std::optional<char>>> ReadPlainGroup(std::string_view answer,
                                                         std::string_view group);

/// A scratch track's number, 1 to 255.
Reading<int> ReadTrack(std::string_view answer);

}  // namespace corvane
