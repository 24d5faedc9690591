// SPDX-License-Identifier: MIT
#include "driver/calibration_answers.h"

#include <algorithm>
#include <cctype>

namespace corvane {
namespace {

// Builds the test titles and turns what the user typed from the display into a finding or a reason
// to ask again. Each reader first normalises the answer, then accepts only what a deck could show
// for the title sent, so a typing slip is refused rather than stored. Answers in which spaces mean
// nothing lose them all, while those about single characters lose only the outer ones. The
// functions keep no state, and builder and reader must agree on the title's layout.
std::string Upper(std::string_view text) {
  std::string upper;
  for (const char ch : text)
    upper += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return upper;
}

/// The answer without the spaces a user puts around or between the characters.
std::string Squeezed(std::string_view text) {
  std::string squeezed;
  for (const char ch : text) {
    if (ch != ' ') squeezed += ch;
  }
  return squeezed;
}

// Inner spaces stay, because in a character group a space can be what the deck shows.
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

}  // namespace

// Sorts the letters by way of typing, then checks each half alone and both together. Case and
// spaces do not matter.
Reading<FramesFound> ReadFrames(std::string_view answer) {
  std::string keyboard;
  std::string keys;
  for (const char ch : Squeezed(Upper(answer))) {
    if (kKeyboardLetters.find(ch) != std::string_view::npos) {
      keyboard += ch;
    } else if (kKeyLetters.find(ch) != std::string_view::npos) {
      keys += ch;
    } else {
      return AnswerProblem{"only the letters A to E and V to Z were sent, not '" +
                           std::string(1, ch) + "'"};
    }
  }
  const auto tail_of = [](const std::string& got, std::string_view sent) {
    // An empty half passes, as one way of typing may not work at all. "CE" fails: the last two
    // letters sent are "DE".
    return sent.ends_with(got);
  };
  if (!tail_of(keyboard, kKeyboardLetters) || !tail_of(keys, kKeyLetters)) {
    return AnswerProblem{
        "a deck that takes a letter sent with fewer frames takes the letters after it too: "
        "the answer ends in E or Z, e.g. CDEXYZ"};
  }
  if (keyboard.empty() && keys.empty()) {
    return AnswerProblem{
        "the deck showed none of the letters: make sure the scratch track is selected and the "
        "transmitter reaches the deck, then press Esc to send the title again"};
  }
  // Compared only when both ways work: BCDE means 2 frames and XYZ means 3, which cannot both hold
  // for one deck.
  if (!keyboard.empty() && !keys.empty() && keyboard.size() != keys.size()) {
    return AnswerProblem{
        "the keyboard letters and the key letters need the same frames on one deck: " +
        std::to_string(keyboard.size()) + " and " + std::to_string(keys.size()) +
        " letters cannot both be right"};
  }
  const size_t came = std::max(keyboard.size(), keys.size());
  // All five letters give 6 - 5 = 1 frame, and only the last gives 6 - 1 = 5. The larger count is
  // used because the other may be 0.
  return FramesFound{!keyboard.empty(), !keys.empty(), static_cast<int>(6 - came)};
}

std::string PauseTitle(int tests, int came) {
  std::string title;
  for (int i = 1; i <= tests; ++i) {
    title += '0';
    if (i <= came) title += static_cast<char>('0' + i);
  }
  return title;
}

Reading<int> ReadPause(std::string_view answer, int tests) {
  const std::string got = Squeezed(answer);
  // Compares with every title a deck could show. These have tests + came characters, so no two are
  // alike and at most one matches.
  for (int came = tests; came >= 0; --came) {
    if (got == PauseTitle(tests, came)) return came;
  }
  return AnswerProblem{
      "a digit that came after a shorter pause means every longer pause worked too: the answer "
      "is " +
      PauseTitle(tests, tests) + " with the last digits missing (each 0 still there), e.g. " +
      PauseTitle(tests, 3)};
}

std::string LongTitle() {
  std::string title;
  // 25 letters from A to Y give 250 characters; the five Z bring it to 255.
  for (char letter = 'A'; letter < 'Z'; ++letter) title.append(10, letter);
  return title.append(5, 'Z');
}

Reading<int> ReadLength(std::string_view answer) {
  const std::string got = Squeezed(Upper(answer));
  if (got.empty() || got.back() < 'A' || got.back() > 'Z') {
    return AnswerProblem{"type the last letters the display shows, e.g. GGG"};
  }
  const char last = got.back();
  const size_t other = got.find_last_not_of(last);
  // Length of the final run of equal letters: in "FFG" the last other letter is at index 1, so the
  // count is 3 - 1 - 1 = 1.
  const size_t count = other == std::string::npos ? got.size() : got.size() - other - 1;
  const size_t most = last == 'Z' ? 5 : 10;
  // Checks only the letter just before the final run; anything earlier does not affect the result.
  const bool before_fits = other == std::string::npos || got[other] == last - 1;
  if (count > most || !before_fits) {
    return AnswerProblem{
        "the title has ten of each letter (five Z), each letter after the one "
        "before it: type the last letters as they show, e.g. GGG"};
  }
  // The full tens before the last letter plus its run: GGG gives 6 * 10 + 3 = 63.
  return static_cast<int>((last - 'A') * 10 + count);
}

// markers must hold at least one character more than group, since the index is not checked.
std::string MarkedGroup(std::string_view group, std::string_view markers) {
  std::string title;
  for (size_t i = 0; i < group.size(); ++i) {
    title += markers[i];
    title += group[i];
  }
  return title + markers[group.size()];
}

Reading<std::vector<std::optional<char>>> ReadMarkedGroup(std::string_view answer,
                                                          std::string_view group,
                                                          std::string_view markers) {
  // The title starts and ends with a marker, so outer spaces belong to no character of the group.
  const std::string got(Trimmed(answer));
  const AnswerProblem problem{"each of " + std::string(markers.substr(0, group.size() + 1)) +
                              " shows once, in order, with at most one character between two "
                              "of them: type the display as it shows, spaces included"};
  std::vector<std::optional<char>> made;
  if (got.empty() || got[0] != markers[0]) return problem;
  size_t at = 1;
  for (size_t i = 0; i < group.size(); ++i) {
    const char next = markers[i + 1];
    // The next marker right here means the character was dropped; one place further on, it means a
    // single character was shown. "1(2 34" for three characters reads as '(', then a space, then
    // nothing.
    if (at < got.size() && got[at] == next) {
      made.push_back(std::nullopt);
      at += 1;
    } else if (at + 1 < got.size() && got[at + 1] == next) {
      made.push_back(got[at]);
      at += 2;
    } else {
      return problem;
    }
  }
  // Characters left after the last marker make the whole answer invalid.
  if (at != got.size()) return problem;
  return made;
}

Reading<std::vector<std::optional<char>>> ReadPlainGroup(std::string_view answer,
                                                         std::string_view group) {
  const std::string got(Trimmed(answer));
  // Without markers a missing letter could not be placed, so only an answer of full length counts.
  if (got.size() != group.size()) {
    return AnswerProblem{"the title has " + std::to_string(group.size()) +
                         " letters and the deck shows one for each: type all " +
                         std::to_string(group.size()) + " as they show"};
  }
  return std::vector<std::optional<char>>(got.begin(), got.end());
}

Reading<int> ReadTrack(std::string_view answer) {
  const std::string got(Trimmed(answer));
  int track = 0;
  const bool digits =
      !got.empty() && got.size() <= 3 &&
      std::all_of(got.begin(), got.end(), [](char c) { return c >= '0' && c <= '9'; });
  // At most three digits reach stoi, so it can neither throw nor overflow.
  if (digits) track = std::stoi(got);
  if (!digits || track < 1 || track > 255) {
    return AnswerProblem{"a track number from 1 to 255, e.g. 12"};
  }
  return track;
}

}  // namespace corvane
