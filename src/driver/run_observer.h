// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "driver/damage_remedy.h"
#include "driver/deck_profile.h"
#include "driver/settings.h"
#include "remote/code_output.h"

namespace corvane {

/// A title as the program sends it. The text is valid until the title has ended.
struct RunTitle {
  /// The track the title goes to; 0 is the disc title.
  uint8_t track = 0;
  /// What is typed: the title after the transliteration, exactly as the console echoes it
  /// (before any character the deck lacks is replaced).
  std::string_view text;
  /// The title's line in the titles file, 1 for the first line.
  int line = 0;
  /// Its place among the title lines read so far (empty lines and comments are not counted, a
  /// title skipped for want of a track is): 1 for the first.
  int number = 0;
  /// The characters of the title that are not typed for want of room: those of its line beyond
  /// the 255 that a line keeps, and those of its plain form beyond the 255 that a title holds.
  size_t line_cut = 0;
  size_t plain_cut = 0;
};

/// One code, told once it has been sent completely.
struct SentCode {
  /// The code's bits, '0' and '1', in the order sent.
  std::string_view bits;
  /// The title the code belongs to (its stop, track keys, name-entry codes and characters);
  /// nullptr for the closing stop after the last title.
  const RunTitle* title = nullptr;
  /// The character of the title's text the code types or prepares (a mode code in character-mode
  /// entry belongs to the character that needs it); none for the other codes of a title.
  std::optional<size_t> character;
  /// What the line did to the code, when the transmitter judged its first play anything but
  /// read whole (it was lost and sent again, or it is doubtful); nullptr otherwise.
  const CodeDamage* damage = nullptr;
  /// What the code does in its title.
  KeyRole role = KeyRole::kCharacter;
  /// What the program does about the damage: it goes once more, the title's keys go again from
  /// its stop key, or the title may be wrong on the deck (kNone when there is nothing to do).
  Remedy remedy = Remedy::kNone;
};

/// A title that may be wrong on the deck: a code of it went out doubtful, or was lost however
/// often it was sent, and nothing mended it; or the deck may have written another title there.
struct TitleToCheck {
  uint8_t track = 0;  ///< 0 is the disc title
  std::string text;   ///< as typed: the title's own, or the one the deck may have written there

  friend bool operator==(const TitleToCheck&, const TitleToCheck&) = default;
};

/// The character set a titles file is read in, and why.
struct TitlesEncoding {
  enum class Why {
    kMark,     ///< the file begins with a byte-order mark (UTF-8, UTF-16)
    kSetting,  ///< CSCodePage names it
    kFound,    ///< no setting names one, and the file's bytes read best in it
    kDefault,  ///< no setting names one, and the file cannot tell (plain ASCII): the default
  };
  /// Any code page of the table but PlainLetters.
  CodePageId code_page = Win1250;
  Why why = Why::kDefault;
  /// Whether the file reads as letters in it; false when it was found only as the least odd.
  bool reads_well = true;
  /// Another code page that reads the file as well as another text: the choice was a close call.
  std::optional<CodePageId> close;
};

/// How a run ended.
struct RunEnd {
  enum class How {
    kDone,            ///< every title sent and the closing stop
    kUsage,           ///< the usage text (no titles file or more than one, or --help)
    kSettings,        ///< the settings in force (--print-settings)
    kTitlesNotFound,  ///< the titles file could not be opened
    kEsc,             ///< Esc during a title
    kBreak,           ///< Ctrl-Break (Ctrl-C)
    kSignal,          ///< a termination signal; a console that is a pipe without a reader
                      ///< ends by SIGPIPE
    kRunTimeError,    ///< the platform failed; the message went to stderr
    kUsageError,      ///< an option asks for what the titles file lacks; before any code
  };
  How how = How::kDone;
  int exit_code = 0;
  /// kSignal: the signal's number.
  int signal = 0;
  /// kRunTimeError: the message, as written after "corvane: run-time error: "; kUsageError: as
  /// written after "corvane: ".
  std::string message;
  /// The titles to check on the deck, in the order sent, each once (see TitleToCheck).
  std::vector<TitleToCheck> titles_to_check;
  /// kRunTimeError: the code being sent when the transmitter failed may or may not have gone out.
  bool code_in_doubt = false;
};

/// The program's one window for callers: told what a run does, in the order it does it. Every
/// event has an empty default, so an observer takes only what it needs, and this base is the
/// observer of a caller that watches nothing. Events come on the program's thread, inside the
/// run: an observer must be quick (a code is never cut by one, but the next one waits) and must
/// not throw, or the run ends as if the platform had failed.
class RunObserver {
 public:
  virtual ~RunObserver() = default;

  /// The settings as read from the settings file, before the titles file is opened. Not told
  /// for a usage or version run, nor when the settings file cannot be read.
  virtual void OnSettings(const Settings& /*settings*/) {}
  /// The deck the run sends to, its profile read, before the first code; right after OnSettings.
  virtual void OnDeck(const DeckProfile& /*deck*/) {}
  /// The character set of the titles file, once, before its first line is read.
  virtual void OnEncoding(const TitlesEncoding& /*encoding*/) {}
  /// A line of the titles file as read, with its tabs spaced and trimmed, before the
  /// transliteration; `number` is 1 for the first line. Empty lines and comments too.
  virtual void OnLine(int /*number*/, std::string_view /*line*/) {}
  /// A title, before its console prefix and its first code.
  virtual void OnTitleStart(const RunTitle& /*title*/) {}
  /// The character `title.text[index]`, before its echo. An Esc found at the key check after
  /// the echo ends the run before any code of it.
  virtual void OnCharacter(const RunTitle& /*title*/, size_t /*index*/) {}
  /// A code, after it has been played completely.
  virtual void OnCode(const SentCode& /*code*/) {}
  /// A title whose every code was sent and whose console line has ended.
  virtual void OnTitleEnd(const RunTitle& /*title*/) {}
  /// Once at every end, after the platform has put back what the run took (timer, port) and
  /// after a run-time error was written to stderr.
  virtual void OnRunEnd(const RunEnd& /*end*/) {}
};

/// Several observers as one: each event goes to every one of them, in the order they were
/// added. The observers must outlive it.
class RunObservers final : public RunObserver {
 public:
  RunObservers() = default;
  RunObservers(std::initializer_list<RunObserver*> observers) : observers_(observers) {}

  void Add(RunObserver& observer) { observers_.push_back(&observer); }

  void OnSettings(const Settings& settings) override;
  void OnDeck(const DeckProfile& deck) override;
  void OnEncoding(const TitlesEncoding& encoding) override;
  void OnLine(int number, std::string_view line) override;
  void OnTitleStart(const RunTitle& title) override;
  void OnCharacter(const RunTitle& title, size_t index) override;
  void OnCode(const SentCode& code) override;
  void OnTitleEnd(const RunTitle& title) override;
  void OnRunEnd(const RunEnd& end) override;

 private:
  std::vector<RunObserver*> observers_;
};

}  // namespace corvane
