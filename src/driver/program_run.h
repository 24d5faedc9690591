// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "charset/translit.h"
#include "charset/utf8_translit.h"
#include "driver/deck_choice.h"
#include "driver/run_observer.h"
#include "driver/run_options.h"
#include "driver/settings.h"
#include "driver/settings_file.h"
#include "driver/title_line.h"
#include "platform/dos.h"
#include "platform/pc.h"
#include "platform/text_file.h"
#include "remote/code_output.h"

namespace corvane {

/// The state of one run, private to the driver by its build (callers use RunCorvane): the settings,
/// the transliteration table and the transmitter, built in this order as the run goes on and
/// released when the object goes.
class Program {
 public:
  /// `err` (stderr) gets what the settings file's console messages leave unsaid.
  Program(Dos& dos, Pc& pc, std::ostream& err, RunObserver& observer,
          const RunOptions& options = {});
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  /// Start-up to end. Returns at the program's normal ends (kDone, kUsage, kSettings,
  /// kTitlesNotFound); Dos::Stop (Esc, Ctrl-Break, a signal) and RunTimeError leave by
  /// exception, with every code sent so far played completely.
  RunEnd::How Run();

 private:
  class Output;

  /// What the command line asks for: titles to send, the usage text, or the settings in force.
  enum class Request { kTitles, kUsage, kSettings };
  Request WhatIsAsked() const;
  /// The transmitter of the options (--transmitter) in place of the setting's, after the settings
  /// file was read.
  void ApplyTransmitterOption();
  /// --deck and --timing in place of the settings.
  void ApplyDeckOptions();
  void WriteBanner();
  void WriteUsage();
  /// The settings file's messages, then each setting in force and where it came from.
  void PrintSettings();
  /// Reads the settings and the transmitter option; a settings file that is there but cannot be
  /// read, which the console calls not found, is named with its cause on `notices`.
  void ReadAllSettings();
  /// The settings, the deck they name and how titles are typed on it, told to the observer.
  void TakeSettingsAndDeck();
  /// The transmitter of the settings, and the output in front of it.
  void SetUp();
  /// The titles file named on the command line, or nullptr after the open-failure message.
  std::unique_ptr<TextFile> OpenTitles();
  /// A file that begins with the UTF-8 byte-order mark, any file when the setting says UTF-8,
  /// and, when no setting names a code page, a file whose start reads as UTF-8 with a character
  /// beyond ASCII, is read as UTF-8: the mark is taken and the transliterator built. Any other
  /// file is read in the code page of the setting.
  void ChooseEncoding(TextFile& titles);
  TitlesEncoding EncodingOf(TextFile& titles);
  /// A title as read from the file: numbered, with its line, its place among the title lines and
  /// what was cut of it (see RunTitle).
  struct ReadTitle {
    TitleLine title;
    int line = 0;
    int number = 0;
    size_t line_cut = 0;
    size_t plain_cut = 0;
    /// It would need a track after 255: it is not sent, and a console line says so.
    bool beyond_last = false;
  };
  /// Sends the title, or says that it is skipped for want of a track.
  void Take(const ReadTitle& read);
  /// The titles of the tracks `chosen` names, in the file's order, with the titles skipped for
  /// want of a track where `chosen` runs to the end, as a whole run meets them; a UsageError when
  /// an item of it selects no title of the file.
  std::vector<ReadTitle> ChosenTitles(TextFile& titles, const TrackList& chosen);
  /// The next title of the file, numbered (or beyond_last); nullopt at its end.
  std::optional<ReadTitle> NextTitle(TextFile& titles);
  /// The line cleaned and parsed as read, its title then transliterated; nullopt for an empty
  /// line or a comment. Counts the lines and the title lines read.
  std::optional<ReadTitle> ReadTitleLine(TextFile& titles);
  /// Gives an unnumbered title the track after the previous one; false when there is none.
  bool Number(TitleLine& title);
  /// The title's keys: its stop key, its track selection and the name-entry key that opens its
  /// entry (again from the stop while a damaged code of them leaves the deck's state unsure and
  /// tries are left), its characters, and the name-entry key that stores it (once more while the
  /// deck may have missed it).
  void SendTitle(const ReadTitle& read);
  /// The stop key, the selection of `track` (none for the disc title) and the name-entry key that
  /// opens the entry, each with its wait; false when one of them was damaged so that they must
  /// go again, from the stop.
  bool OpenEntry(uint8_t track);
  void TypeTitle(std::string_view text);
  /// Whether titles go as keyboard codes: as UseKeybRemoteCodes says, where the deck has both
  /// methods, else by the one it has.
  bool UsesKeyboardCodes() const;
  void WritePrefix(uint8_t track);
  /// The stop key and its wait, once more while the deck may not have stopped.
  void StopDeck();

  Dos& dos_;
  Pc& pc_;
  std::ostream& err_;
  RunObserver& observer_;
  const RunOptions& options_;
  Settings settings_;
  SettingsSource settings_source_;
  /// The deck the run sends to, how it sends to it, and what each entry method types on it.
  DeckProfile deck_;
  DeckSending sending_;
  std::optional<TypedCharacters> typed_;
  /// The one transliteration of every titles file; for a code page, `plain_` holds its forms of
  /// the code page's bytes.
  std::unique_ptr<Utf8Translit> translit_;
  PlainTextTable plain_;
  /// Set for a UTF-8 titles file, whose lines bypass the byte forms.
  bool utf8_ = false;
  std::unique_ptr<CodeOutput> transmitter_;
  /// The transmitter as the program sends through it, telling the observer of every code.
  std::unique_ptr<Output> output_;
  /// The track of the last title sent; -1 before the first.
  int16_t prev_track_ = -1;
  /// Lines and title lines of the titles file read so far.
  int lines_read_ = 0;
  int titles_read_ = 0;
};

}  // namespace corvane
