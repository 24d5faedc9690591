// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "charset/translit.h"
#include "charset/utf8_translit.h"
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

/// The state of one run, private to the driver (callers use RunCorvane): the settings, the
/// transliteration table and the transmitter, built in this order as the run goes on and
/// released when the object goes.
class Program {
 public:
  Program(Dos& dos, Pc& pc, RunObserver& observer, const RunOptions& options = {});
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  /// Start-up to end. Returns at the program's normal ends (kDone, kUsage, kVersion,
  /// kTitlesNotFound); Dos::Stop (Esc, Ctrl-Break, a signal) and RunTimeError leave by
  /// exception, with every code sent so far played completely.
  RunEnd::How Run();

 private:
  class Output;

  /// What the command line asks for: titles to send, the usage text, the version, or the
  /// settings in force.
  enum class Request { kTitles, kUsage, kVersion, kSettings };
  Request WhatIsAsked() const;
  /// The transmitter of the options (--transmitter) in place of the setting's, after the settings
  /// file was read; a UsageError when the option names none.
  void ApplyTransmitterOption();
  void WriteBanner();
  void WriteUsage();
  /// The settings file's messages, then each setting in force and where it came from.
  void PrintSettings();
  void SetUp();
  /// The titles file named on the command line, or nullptr after the open-failure message.
  std::unique_ptr<TextFile> OpenTitles();
  /// A file that begins with the UTF-8 byte-order mark, any file when the setting says UTF-8,
  /// and, when no setting names a code page, a file whose start reads as UTF-8 with a character
  /// beyond ASCII, is read as UTF-8: the mark is taken and the transliterator built. Any other
  /// file is read in the code page of the setting.
  void ChooseEncoding(TextFile& titles);
  TitlesEncoding EncodingOf(TextFile& titles);
  /// A title as read from the file: numbered, with its line and its place among the title lines.
  struct ReadTitle {
    TitleLine title;
    int line;
    int number;
  };
  void SendTitles(TextFile& titles);
  /// The titles of the tracks `chosen` names, in the file's order; a UsageError when an item of
  /// it selects no title of the file.
  std::vector<ReadTitle> ChosenTitles(TextFile& titles, const TrackList& chosen);
  /// The next title of the file, numbered; nullopt at its end. A title that would need a track
  /// after 255 is skipped, with a console line when `tell_skipped`.
  std::optional<ReadTitle> NextTitle(TextFile& titles, bool tell_skipped);
  /// The cleaned and parsed line; nullopt for an empty line or a comment. Counts the lines and
  /// the title lines read.
  std::optional<TitleLine> ReadTitleLine(TextFile& titles);
  /// Gives an unnumbered title the track after the previous one; false when there is none.
  bool Number(TitleLine& title);
  void SendTitle(const ReadTitle& read);
  void TypeTitle(std::string_view text);
  void WritePrefix(uint8_t track);
  void StopDeck();

  Dos& dos_;
  Pc& pc_;
  RunObserver& observer_;
  const RunOptions& options_;
  Settings settings_;
  SettingsSource settings_source_;
  PlainTextTable plain_;
  /// Set for a UTF-8 titles file; its lines then bypass the byte table.
  std::unique_ptr<Utf8Translit> utf8_;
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
