// SPDX-License-Identifier: MIT
#include "driver/calibration.h"

#include <algorithm>
#include <bitset>
#include <functional>
#include <map>
#include <variant>

#include "driver/calibration_answers.h"
#include "driver/track_selection.h"
#include "entry/deck_char_table.h"
#include "entry/keyb_code_entry.h"
#include "remote/key_codes.h"
#include "remote/press_model.h"

namespace corvane {
namespace {

/// Until the deck's own numbers are found, every key goes out so that any deck takes it: one
/// frame more than the most a deck needs, after a pause longer than any tested.
constexpr int kMostFrames = kMaxFramesForPress;
// Exceeds the longest tested pause, 300 ms, and is also the starting value of pause_, so it stays
// in force when none of the tested pauses works.
constexpr uint16_t kSafePauseMs = 500;
/// The pauses tested, longest first; a deck's pause is the shortest of them it takes.
constexpr uint16_t kPauses[] = {300, 200, 150, 100, 75, 50, 30, 15, 0};
// Each test is numbered by one character, '0' + i, so kPauses can hold at most nine entries.
constexpr int kPauseTests = static_cast<int>(std::size(kPauses));
/// The shortest pause between two keys of a test title: the DOS program's command delay, which
/// keeps two equal keys two presses on every deck.
constexpr uint16_t kTypingPauseMs = 65;
/// The deck's wait after a character-mode key, as the DOS program's default.
constexpr uint16_t kModeWaitMs = 860;
/// The characters tested as keyboard codes, by groups small enough for a marker before each.
constexpr std::string_view kGroups[] = {" !\"#$%&'", "()*+,-./", ":;<=>?@", "[\\]^_`", "{|}~"};
// A group needs one marker more than it has characters, so nine markers allow groups of up to
// eight. Digits serve here because no group contains one.
constexpr std::string_view kDigitMarkers = "123456789";
constexpr std::string_view kLowerCase = "abcdefghijklmnopqrstuvwxyz";
/// The symbols of the deck's character keys, with letters (typed in the same mode) as markers.
constexpr std::string_view kKeySymbols = "/?!()-.' ";
// Ten letters for the nine symbols of kKeySymbols: one before each and one after the last. A
// longer symbol list needs more markers.
constexpr std::string_view kLetterMarkers = "ABCDEFGHIJ";
// Only the total shown by StepName. The Find methods pass their own step numbers, so a new step
// has to change both.
constexpr int kSteps = 5;

/// Sends every code as one shape: the track keys that SelectTrack sends as plain codes too.
class ShapedOutput final : public CodeOutput {
 public:
  ShapedOutput(CodeOutput& out, CodeShape shape) : out_(out), shape_(shape) {}
  void SendCode(std::string_view code) override { out_.SendShaped(code, shape_); }
  // A code that already has a shape keeps it; shape_ applies only to codes that arrive through
  // SendCode.
  void SendShaped(std::string_view code, const CodeShape& shape) override {
    out_.SendShaped(code, shape);
  }
  const CodeDamage* damage() const override { return out_.damage(); }

 private:
  // Held by reference, so the wrapped output must outlive this object. SendTitle makes one on its
  // stack for each title.
  CodeOutput& out_;
  CodeShape shape_;
};

/// One code of a test title and how it goes out.
struct TestCode {
  std::string bits;
  CodeShape shape;
  // An extra delay after the code, apart from the pause in its shape. It stays 0 except for the
  // number mode code in FindPause.
  uint16_t wait_after = 0;
};

// Writes exactly two digits, so the value must be 0 to 255: 95 gives 95 / 16 = 5 and 95 % 16 = 15,
// hence "0x5F".
std::string Hex(int value) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  std::string hex = "0x";
  hex += kDigits[value / 16];
  hex += kDigits[value % 16];
  return hex;
}

/// "0x20-0x5A,0x5F": the set as ranges.
std::string Ranges(const std::bitset<256>& set) {
  std::string text;
  // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would never end.
  for (int first = 0; first < 256; ++first) {
    if (!set.test(static_cast<size_t>(first))) continue;
    int last = first;
    while (last + 1 < 256 && set.test(static_cast<size_t>(last + 1))) ++last;
    if (!text.empty()) text += ',';
    text += Hex(first);
    if (last > first) text.append("-").append(Hex(last));
    // Jumps to the end of the run just written. The loop's increment then passes to last + 1,
    // which is known to be unset or past the end.
    first = last;
  }
  return text;
}

// Holds what one calibration run has learned so far. Each step sends titles shaped by the results
// of the steps before it and stores its own in the fields below, which Profile finally writes out.
// The fields start at cautious values, so the first step can send before anything is known.
class Procedure {
 public:
  Procedure(Dos& dos, CodeOutput& out, CalibrationAnswerer& answerer)
      : dos_(dos), out_(out), answerer_(answerer) {
    // Digits and upper-case letters are taken as typable both ways, since the character steps do
    // not test them. The copy to key_chars_ comes before the lower-case letters are added, so
    // these start out only in the key set; for keyboard codes FindLowerCase decides them.
    for (int ch = '0'; ch <= '9'; ++ch) keyboard_chars_.set(static_cast<size_t>(ch));
    for (int ch = 'A'; ch <= 'Z'; ++ch) keyboard_chars_.set(static_cast<size_t>(ch));
    key_chars_ = keyboard_chars_;
    for (int ch = 'a'; ch <= 'z'; ++ch) key_chars_.set(static_cast<size_t>(ch));
  }

  std::string Run() {
    answerer_.Tell(
        "The calibration sends test titles to a scratch track and asks what the deck's display "
        "shows after each; the track's title is overwritten. Esc sends a step again; Ctrl-C ends "
        "the calibration without a profile.");
    // Uses Ask and not Step because there is no title to send yet; Esc here just puts the question
    // again.
    track_ = Ask<int>({CalibrationQuestion::Kind::kTrack,
                       "The scratch track",
                       "Which track may the test titles overwrite?",
                       {"a track number from 1 to 255"}},
                      ReadTrack);
    // The order matters: the frames step decides keyboard_, keys_ and frames_, which each later
    // title relies on, and the pause step settles the pause before the 255 letters of the length
    // step go out.
    FindFrames();
    FindPause();
    FindLength();
    FindCharacters();
    return Profile();
  }

 private:
  std::string StepName(int step, const char* what) const {
    return "Step " + std::to_string(step) + " of " + std::to_string(kSteps) + ": " + what;
  }

  /// How a key goes out: with the frames found and one more, after the pause found.
  CodeShape Shape(int frames_sent, uint16_t pause_ms) const {
    // The model never gets more frames than are sent. In the first step frames_ is still
    // kMostFrames, so a letter sent with 2 frames gets a model of 2; later Safe sends frames_ + 1
    // with a model of frames_.
    return {frames_sent, pause_ms,
            PressModel{std::min(frames_, frames_sent), PressModel{}.gap_units}};
  }
  /// Two equal keys need a pause that tells them apart, whatever the deck's own.
  CodeShape Safe() const { return Shape(frames_ + 1, std::max(pause_, kTypingPauseMs)); }

  TestCode Keyboard(char ch, CodeShape shape) const {
    return {
        std::string(CharBitsCode(static_cast<uint8_t>(ch)).view()) + std::string(KeybCodeSuffix),
        shape};
  }
  TestCode Key(char ch, CodeShape shape) const {
    return {std::string(DeckChars.CodeOf(ch).view()), shape};
  }
  // Prefers keyboard codes and falls back to the deck's keys. One of the two works after the first
  // step, because ReadFrames refuses an answer that shows neither.
  TestCode Typed(char ch) const { return keyboard_ ? Keyboard(ch, Safe()) : Key(ch, Safe()); }

  /// Sends a test title to the scratch track; false when the user stopped it (the name entry
  /// is then left with the stop key, which keeps nothing of it).
  bool SendTitle(const std::vector<TestCode>& codes) {
    // The codes around the title go out in the safe shape, whatever is being tested, so that a
    // test code too short for the deck costs only its own character and not the track selection or
    // the name entry.
    ShapedOutput setup(out_, Safe());
    setup.SendCode(StopCode);
    // The cast loses nothing, as ReadTrack accepts only 1 to 255.
    SelectTrack(setup, static_cast<uint8_t>(track_));
    setup.SendCode(AfterTrackCode);
    setup.SendCode(NameModeCode);
    for (const TestCode& code : codes) {
      // Polled before each code, so a stop takes effect between two codes and never cuts one
      // short.
      if (answerer_.StopAsked()) {
        setup.SendCode(StopCode);
        return false;
      }
      out_.SendShaped(code.bits, code.shape);
      dos_.Delay(code.wait_after);
    }
    // The code that opened the name entry also closes it after the last character.
    setup.SendCode(NameModeCode);
    return true;
  }

  /// Sends the step's title and asks until an answer reads; Esc sends it again.
  template <typename T>
  T Step(const std::function<std::vector<TestCode>()>& codes, const CalibrationQuestion& question,
         const std::function<Reading<T>(std::string_view)>& read) {
    // Two things send the title again: a stop while it goes out, and Esc at the question. The
    // codes are built afresh for each round.
    for (;;) {
      if (!SendTitle(codes())) {
        // The answer is ignored, Esc included: this call only waits until the user is ready.
        answerer_.Ask({CalibrationQuestion::Kind::kStopped,
                       question.step,
                       "The step was stopped. Press Enter to send its title again.",
                       {}},
                      "");
        continue;
      }
      if (const std::optional<T> value = AskUntilRead<T>(question, read)) return *value;
    }
  }
  template <typename T>
  T Ask(const CalibrationQuestion& question,
        const std::function<Reading<T>(std::string_view)>& read) {
    for (;;) {
      if (const std::optional<T> value = AskUntilRead<T>(question, read)) return *value;
    }
  }
  /// The answer read, or nullopt for Esc.
  template <typename T>
  std::optional<T> AskUntilRead(const CalibrationQuestion& question,
                                const std::function<Reading<T>(std::string_view)>& read) {
    // Empty for the first question, then the reason the last answer was refused. It is local, so a
    // title sent again after Esc starts without an old reason.
    std::string again;
    for (;;) {
      const std::optional<std::string> answer = answerer_.Ask(question, again);
      if (!answer) return std::nullopt;
      const Reading<T> reading = read(*answer);
      if (const T* value = std::get_if<T>(&reading)) return *value;
      // A Reading holds either a T or an AnswerProblem, so once get_if has found no T this get
      // cannot throw.
      again = std::get<AnswerProblem>(reading).why;
    }
  }

  // Runs with the starting values of frames_ and pause_. If the display shows CDEXYZ, three
  // letters came each way, ReadFrames gives 3 frames, and later keys go out with 4.
  void FindFrames() {
    const auto codes = [this] {
      std::vector<TestCode> title;
      // The letter's place is its frame count: A goes out with 1 frame, C with 3. ReadFrames
      // counts back from the letters that came, so this order and the letter constants must change
      // together.
      for (int f = 1; f <= kMostFrames; ++f) {
        title.push_back(Keyboard(kKeyboardLetters[f - 1], Shape(f, kSafePauseMs)));
      }
      for (int f = 1; f <= kMostFrames; ++f) {
        title.push_back(Key(kKeyLetters[f - 1], Shape(f, kSafePauseMs)));
      }
      return title;
    };
    const FramesFound found = Step<FramesFound>(
        codes,
        {CalibrationQuestion::Kind::kDisplay,
         StepName(1, "the frames a key needs"),
         "Sent: A to E as keyboard codes and V to Z with the deck's own keys, each letter with "
         "one frame more than the one before. What does the display show?",
         {"ABCDEVWXYZ: every letter came", "CDEXYZ: the letters from the third frame on came",
          "CDE or XYZ: only one way of typing works on this deck"}},
        ReadFrames);
    keyboard_ = found.keyboard_codes;
    keys_ = found.character_keys;
    frames_ = found.frames;
  }

  void FindPause() {
    const auto codes = [this] {
      std::vector<TestCode> title;
      // When the digits go by the deck's own keys, the number mode code comes first, with time for
      // the deck to change mode.
      if (!keyboard_) title.push_back({std::string(NumberModeCode), Safe(), kModeWaitMs});
      for (int i = 1; i <= kPauseTests; ++i) {
        // The anchor keeps the safe shape, at this point a pause of 500 ms, so it should come even
        // where the digit after it is lost. It also puts a different key between any two digits.
        title.push_back(Typed('0'));
        TestCode digit = Typed(static_cast<char>('0' + i));
        // Replaces only the pause; the frames stay at one more than the deck needs, so a missing
        // digit points to the pause alone.
        digit.shape.pause_ms = kPauses[i - 1];
        title.push_back(digit);
      }
      return title;
    };
    std::string forms;
    for (int i = 1; i <= kPauseTests; ++i) {
      forms += std::to_string(i) + ": " + std::to_string(kPauses[i - 1]) + " ms" +
               (i < kPauseTests ? ", " : "");
    }
    const int came = Step<int>(
        codes,
        {CalibrationQuestion::Kind::kDisplay,
         StepName(2, "the pause between two keys"),
         "Sent: a 0 after a long pause, then a digit after a shorter pause, nine times (the "
         "digit's pause: " +
             forms + "). What does the display show?",
         {PauseTitle(kPauseTests, kPauseTests) + ": every digit came",
          PauseTitle(kPauseTests, 4) + ": the digits 1 to 4 came, the others did not"}},
        [](std::string_view answer) { return ReadPause(answer, kPauseTests); });
    // Four digits came: kPauses[3], 100 ms. With none, the index would be -1, so pause_ keeps its
    // 500 ms. A result of 0 ms is valid too; Safe still raises it to 65.
    if (came > 0) pause_ = kPauses[came - 1];
  }

  // Sends letters only, since these work with either way of typing, in the safe shape so that lost
  // keys do not pass for a short title.
  void FindLength() {
    const auto codes = [this] {
      std::vector<TestCode> title;
      for (const char ch : LongTitle()) title.push_back(Typed(ch));
      return title;
    };
    title_length_ = Step<int>(
        codes,
        {CalibrationQuestion::Kind::kDisplay,
         StepName(3, "the longest title"),
         "Sent: 255 letters, ten of each from A to Y and five Z. What are the last letters the "
         "display shows?",
         {"ZZZZZ: the deck keeps all 255", "JJJJJJJJJJ: the deck keeps 100",
          "GGG: the deck keeps 63"}},
        ReadLength);
  }

  void FindCharacters() {
    if (keyboard_) {
      int group = 0;
      for (const std::string_view chars : kGroups) {
        ++group;
        // The total of 6 is the five entries of kGroups plus the lower-case letters; it is written
        // out here and below, so it must follow a change to kGroups.
        const std::string step =
            StepName(4, "the characters") + " (group " + std::to_string(group) + " of 6)";
        FindMarked(step, chars, kDigitMarkers, false);
      }
      FindLowerCase(StepName(4, "the characters") + " (group 6 of 6)");
    }
    if (!keyboard_)
      answerer_.Tell(StepName(4, "the characters") + ": none, without keyboard codes");
    if (keys_) {
      FindMarked(StepName(5, "the symbols of the deck's keys"), kKeySymbols, kLetterMarkers, true);
    } else {
      answerer_.Tell(StepName(5, "the symbols of the deck's keys") + ": none, without its keys");
    }
  }

  void FindMarked(const std::string& step, std::string_view chars, std::string_view markers,
                  bool with_keys) {
    // Capturing by reference is fine because Step calls this only before FindMarked returns.
    const auto codes = [&] {
      std::vector<TestCode> title;
      for (const char ch : MarkedGroup(chars, markers)) {
        // Does not use Typed: a deck that takes both ways is tested here with its own keys even
        // though keyboard codes work.
        title.push_back(with_keys ? Key(ch, Safe()) : Keyboard(ch, Safe()));
      }
      return title;
    };
    const std::string sent = MarkedGroup(chars, markers);
    const auto made = Step<std::vector<std::optional<char>>>(
        codes,
        {CalibrationQuestion::Kind::kDisplay,
         step,
         "Sent: " + sent + ". What does the display show, spaces included?",
         {sent + ": every character came as sent",
          "a character the deck changed shows as what it became, one it dropped is missing"}},
        [&](std::string_view answer) { return ReadMarkedGroup(answer, chars, markers); });
    Note(chars, made, with_keys);
  }

  void FindLowerCase(const std::string& step) {
    const auto codes = [this] {
      std::vector<TestCode> title;
      for (const char ch : kLowerCase) title.push_back(Keyboard(ch, Safe()));
      return title;
    };
    const auto made = Step<std::vector<std::optional<char>>>(
        codes,
        {CalibrationQuestion::Kind::kDisplay,
         step,
         "Sent: the 26 lower-case letters. What does the display show?",
         {std::string(kLowerCase) + ": the deck has lower case",
          "ABCDEFGHIJKLMNOPQRSTUVWXYZ: it makes them upper case"}},
        [](std::string_view answer) { return ReadPlainGroup(answer, kLowerCase); });
    // A deck that shows upper case gives 26 substitutes, from 0x61:0x41 to 0x7A:0x5A.
    Note(kLowerCase, made, false);
  }

  /// What the deck made of each character: stored as itself, another character, or nothing.
  void Note(std::string_view chars, const std::vector<std::optional<char>>& made, bool with_keys) {
    // made needs one entry for each of chars, in the same order; ReadMarkedGroup and
    // ReadPlainGroup refuse answers that would give another count.
    for (size_t i = 0; i < chars.size(); ++i) {
      const auto ch = static_cast<uint8_t>(chars[i]);
      std::bitset<256>& stored = with_keys ? key_chars_ : keyboard_chars_;
      // Cleared first, so the result replaces what the set held before, such as the constructor's
      // lower-case letters in key_chars_.
      stored.reset(ch);
      // An empty optional never equals a character, so a dropped one stays out of the set.
      if (made[i] == static_cast<char>(ch)) {
        stored.set(ch);
      } else if (!with_keys && made[i] && *made[i] != ' ') {
        // Recorded only for keyboard codes: a '`' shown as an apostrophe gives 0x60:0x27. A
        // character shown as a space is neither stored nor given a substitute.
        substitutes_[ch] = static_cast<uint8_t>(*made[i]);
      }
    }
  }

  std::string Profile() const {
    std::string text =
        "; The deck as corvane --calibrate found it. Its title memory (DiscLength) was not\n"
        "; measured: one scratch track cannot show it; set it from the deck's manual.\n";
    text += "Description=Calibrated: " + std::to_string(frames_) + " frame(s) a press, " +
            std::to_string(pause_) + " ms between keys, " + std::to_string(title_length_) +
            " characters a title\n";
    text += std::string("KeyboardCodes=") + (keyboard_ ? "1" : "0") + "\n";
    text += std::string("CharacterKeys=") + (keys_ ? "1" : "0") + "\n";
    text += "FramesPerPress=" + std::to_string(frames_) + "\n";
    text += "PressPause=" + std::to_string(pause_) + "\n";
    text += "TitleLength=" + std::to_string(title_length_) + "\n";
    // Without keyboard codes the set still holds the constructor's digits and letters, untested,
    // so the line is left out; the same goes for the character keys below.
    if (keyboard_) {
      text.append("KeyboardCharacters=").append(Ranges(keyboard_chars_)).append("\n");
      std::string substitutes;
      // The map is ordered by the character sent, so equal findings give equal text.
      for (const auto& [from, to] : substitutes_) {
        if (!substitutes.empty()) substitutes += ',';
        substitutes.append(Hex(from)).append(":").append(Hex(to));
      }
      if (!substitutes.empty()) text.append("Substitutes=").append(substitutes).append("\n");
    }
    if (keys_) text.append("CharacterKeyCharacters=").append(Ranges(key_chars_)).append("\n");
    return text;
  }

  Dos& dos_;
  CodeOutput& out_;
  CalibrationAnswerer& answerer_;
  // A placeholder: Run sets the answered track before the first title goes out.
  int track_ = 1;
  bool keyboard_ = true;
  bool keys_ = true;
  int frames_ = kMostFrames;
  uint16_t pause_ = kSafePauseMs;
  int title_length_ = 255;
  std::bitset<256> keyboard_chars_;
  std::bitset<256> key_chars_;
  // From the character sent to the one the deck showed instead.
  std::map<uint8_t, uint8_t> substitutes_;
};

}  // namespace

std::string Calibrate(Dos& dos, CodeOutput& out, CalibrationAnswerer& answerer) {
  return Procedure(dos, out, answerer).Run();
}

}  // namespace corvane
