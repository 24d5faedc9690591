#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "charset/translit.h"
#include "charset/utf8_translit.h"
#include "driver/settings.h"
#include "driver/titles_file.h"
#include "platform/dos.h"
#include "platform/pc.h"
#include "platform/text_file.h"
#include "remote/code_output.h"
#include "remote/code_player.h"
#include "remote/pulse_sender.h"
#include "remote/remote_sender.h"

namespace corvane {

/// Runs the whole program on `dos` and `pc` and returns its exit code: 0 for every stop of its
/// own (usage, titles file not found, end of the file, Esc), the code of a Ctrl-Break, or, after
/// writing "corvane: run-time error: <message>" to `err`, that of a run-time error. When `tap` is
/// set it is handed every code after the code has been sent, so a caller can watch them.
int RunCorvane(Dos& dos, Pc& pc, std::ostream& err, CodeOutput* tap = nullptr);

/// The state of one run: the settings, the transliteration table, the player and the sender,
/// built in this order as the run goes on and released when the object goes.
class Program {
 public:
  Program(Dos& dos, Pc& pc, CodeOutput* tap);
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  /// Start-up to end. Returns at the program's normal ends; Dos::Stop (Esc, Ctrl-Break) and
  /// RunTimeError leave by exception, with every code sent so far played completely.
  void Run();

 private:
  class Output;

  /// What the command line asks for: titles to send, the usage text, or the version.
  enum class Request { kTitles, kUsage, kVersion };
  Request WhatIsAsked() const;
  void WriteBanner();
  void WriteUsage();
  void SetUp();
  /// The titles file named on the command line, or nullptr after the open-failure message.
  std::unique_ptr<TextFile> OpenTitles();
  /// A file that begins with the UTF-8 byte-order mark, or any file when the setting says UTF-8,
  /// is read as UTF-8: the mark is taken and the transliterator built.
  void ChooseEncoding(TextFile& titles);
  void SendTitles(TextFile& titles);
  /// The cleaned and parsed line; nullopt for an empty line or a comment.
  std::optional<TitleLine> ReadTitleLine(TextFile& titles);
  /// Gives an unnumbered title the track after the previous one; false when there is none.
  bool Number(TitleLine& title);
  void SendTitle(const TitleLine& title);
  void WritePrefix(uint8_t track);
  void StopDeck();

  Dos& dos_;
  Pc& pc_;
  CodeOutput* tap_;
  Settings settings_;
  TranslitTable table_{};
  /// Set for a UTF-8 titles file; its lines then bypass the byte table.
  std::unique_ptr<Utf8Translit> utf8_;
  std::optional<CodePlayer> player_;
  std::optional<RemoteSender> sender_;
  std::unique_ptr<PulseSender> pulse_sender_;
  std::unique_ptr<CodeOutput> output_;
  /// The track of the last title sent; -1 before the first.
  int16_t prev_track_ = -1;
};

}  // namespace corvane
