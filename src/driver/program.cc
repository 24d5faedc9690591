// SPDX-License-Identifier: MIT
#include "driver/program_run.h"

#include <set>
#include <string_view>

#include "charset/code_pages.h"
#include "charset/encoding_guess.h"
#include "charset/japanese_reading.h"
#include "charset/text_decoding.h"
#include "driver/calibration.h"
#include "driver/program.h"
#include "driver/separator.h"
#include "driver/settings_file.h"
#include "driver/settings_report.h"
#include "driver/titles_encoding.h"
#include "driver/track_selection.h"
#include "entry/char_mode_entry.h"
#include "entry/keyb_code_entry.h"
#include "platform/errno_text.h"
#include "platform/program_exit.h"
#include "platform/program_voice.h"
#include "remote/key_codes.h"
#include "remote/transmitter.h"

namespace corvane {

namespace {

constexpr std::string_view kBanner = "                                 Corvane v 2.0";
constexpr std::string_view kUsage[] = {
    "Parameters: Corvane <SongTitlesFile>",
    "  Structure of SongTitlesFile:",
    "    <MiniDisc Title>",
    "    [1)] <Title of 1. track>",
    "    [2)] <Title of 2. track>",
    "    [3)] <Title of 3. track>",
    "    ...",
    "  Empty lines and lines started with ; are comments (ignored)",
};
constexpr uint8_t kLastTrack = 255;

void WriteLine(Dos& dos, std::string_view text) {
  dos.Write(text);
  dos.WriteLn();
}

}  // namespace

/// The transmitter as the program sends through it: after each code the observer is told, with
/// the title and the character the code belongs to, which the title entry names as it goes, and
/// what the program does about any damage. After a code that leaves the deck's state unsure
/// before anything of the title is typed (Remedy::kFromStop), the title's codes are held back
/// until it goes again from its stop key.
class Program::Output final : public CodeOutput, public CharacterListener {
 public:
  /// Every code goes out as `shape` says, a deck key's with the deck's `address`.
  Output(CodeOutput& transmitter, RunObserver& observer, const CodeShape& shape, uint8_t address)
      : transmitter_(transmitter), observer_(observer), shape_(shape), address_(address) {}

  void SendCode(std::string_view code) override { SendShaped(code, shape_); }
  void SendShaped(std::string_view bits, const CodeShape& shape) override {
    if (held_) return;
    const std::string addressed = Addressed(bits);
    const std::string_view code = addressed.empty() ? bits : addressed;
    transmitter_.SendShaped(code, shape);
    const CodeDamage* damage = transmitter_.damage();
    remedy_ = RemedyFor(role_, damage);
    if (remedy_ == Remedy::kFromStop || remedy_ == Remedy::kAgain) {
      if (repairs_ == 0) {
        remedy_ = Remedy::kCheck;
      } else {
        --repairs_;
      }
    }
    held_ = remedy_ == Remedy::kFromStop;
    observer_.OnCode({code, title_, character_, damage, role_, remedy_});
  }
  void OnCharacter(size_t index) override {
    character_ = index;
    role_ = KeyRole::kCharacter;
    observer_.OnCharacter(*title_, index);
  }

  /// The codes from here on belong to `title` (none while it is nullptr), each first press of
  /// its keys to kRepairsPerTitle remedies at most.
  void Begin(const RunTitle* title) {
    title_ = title;
    repairs_ = kRepairsPerTitle;
    Play(KeyRole::kStop);
  }
  /// The codes from here on do what `role` says, for no character; a title's stop key lets its
  /// codes go out again.
  void Play(KeyRole role) {
    role_ = role;
    character_.reset();
    if (role == KeyRole::kStop) held_ = false;
  }
  /// What is to be done about the last code sent.
  Remedy remedy() const { return remedy_; }
  /// The title's codes are held back until its stop key.
  bool held() const { return held_; }

 private:
  /// A deck key's code with the deck's address in place of the one it was written with; empty
  /// when the code keeps its own.
  std::string Addressed(std::string_view bits) const {
    constexpr size_t kCommandBits = 7;
    constexpr uint8_t kWrittenAddress = 15;
    if (bits.size() != kCommandBits + 5 || address_ == kWrittenAddress) return {};
    std::string code(bits.substr(0, kCommandBits));
    for (int bit = 0; bit < 5; ++bit) code += (address_ >> bit & 1) != 0 ? '1' : '0';
    return code;
  }

  CodeOutput& transmitter_;
  RunObserver& observer_;
  const CodeShape& shape_;
  uint8_t address_;
  const RunTitle* title_ = nullptr;
  std::optional<size_t> character_;
  KeyRole role_ = KeyRole::kStop;
  Remedy remedy_ = Remedy::kNone;
  int repairs_ = kRepairsPerTitle;
  bool held_ = false;
};

Program::Program(Dos& dos, Pc& pc, std::ostream& err, RunObserver& observer,
                 const RunOptions& options)
    : dos_(dos), pc_(pc), err_(err), observer_(observer), options_(options) {}

Program::~Program() = default;

RunEnd::How Program::Run() {
  const Request request = WhatIsAsked();
  if (request == Request::kSettings) {
    PrintSettings();
    return RunEnd::How::kSettings;
  }
  if (options_.calibrate) {
    SetUp();
    options_.calibrate->Found(Calibrate(dos_, *transmitter_, *options_.calibrate));
    return RunEnd::How::kDone;
  }
  WriteBanner();
  if (request == Request::kUsage) {
    WriteUsage();
    return RunEnd::How::kUsage;
  }
  TakeSettingsAndDeck();
  const std::unique_ptr<TextFile> titles = OpenTitles();
  if (!titles) return RunEnd::How::kTitlesNotFound;
  // The transmitter only once there is something to send: a titles file that is not there asks
  // no device.
  SetUp();
  WriteLine(dos_, "Sending data to MiniDisc (press <Esc> to exit)");
  WriteSeparator(dos_);
  ChooseEncoding(*titles);
  if (options_.tracks) {
    for (const ReadTitle& title : ChosenTitles(*titles, *options_.tracks)) Take(title);
  } else {
    while (const std::optional<ReadTitle> title = NextTitle(*titles)) Take(*title);
  }
  output_->Begin(nullptr);
  StopDeck();
  WriteSeparator(dos_);
  return RunEnd::How::kDone;
}

void Program::ApplyDeckOptions() {
  if (options_.deck) {
    settings_.Deck = *options_.deck;
    settings_source_.options["DECK"] = "--deck";
  }
  if (options_.timing) {
    settings_.Timing = *options_.timing;
    settings_source_.options["TIMING"] = "--timing";
  }
}

void Program::ApplyTransmitterOption() {
  if (!options_.transmitter) return;
  settings_.Transmitter = options_.transmitter->choice;
  settings_source_.options["TRANSMITTER"] = "--transmitter";
}

Program::Request Program::WhatIsAsked() const {
  if (options_.print_settings) return Request::kSettings;
  // The one argument is the titles file, also when it is named like an option: the options
  // were read before, and "--help" here came after "--".
  return dos_.ParamCount() == 1 ? Request::kTitles : Request::kUsage;
}

void Program::ReadAllSettings() {
  ReadSettings(dos_, settings_, &settings_source_, &err_);
  ApplyTransmitterOption();
  ApplyDeckOptions();
  if (!settings_source_.unreadable.empty()) {
    kCorvane.Say(err_, "cannot read the settings file " + settings_source_.unreadable + ": " +
                           ErrnoText(settings_source_.unreadable_why) +
                           "; the default settings are used");
  }
}

void Program::PrintSettings() {
  ReadAllSettings();
  for (const std::string& line : SettingsInForce(settings_, settings_source_))
    WriteLine(dos_, line);
}

void Program::WriteBanner() {
  dos_.WriteLn();
  dos_.WriteLn();
  WriteSeparator(dos_);
  WriteLine(dos_, kBanner);
  WriteSeparator(dos_);
}

void Program::WriteUsage() {
  for (std::string_view line : kUsage) WriteLine(dos_, line);
  WriteSeparator(dos_);
}

void Program::TakeSettingsAndDeck() {
  ReadAllSettings();
  deck_ = LoadDeck(dos_, settings_.Deck, DeckFolders(dos_, options_.deck_folders));
  sending_ = SendingFor(deck_, settings_);
  const bool keyboard = UsesKeyboardCodes();
  if (keyboard != static_cast<bool>(settings_.UseKeybRemoteCodes)) {
    kCorvane.Say(err_, "the deck " + deck_.Name + " has no " +
                           (keyboard ? "character keys" : "keyboard codes") + ": titles go as " +
                           (keyboard ? "keyboard codes" : "character keys"));
  }
  typed_.emplace(keyboard ? deck_.TypedByKeyboard() : deck_.TypedByCharacterKeys());
  observer_.OnSettings(settings_);
  observer_.OnDeck(deck_);
}

void Program::SetUp() {
  transmitter_ = MakeTransmitter(dos_, pc_, settings_);
  output_ = std::make_unique<Output>(*transmitter_, observer_, sending_.shape, deck_.Address);
}

std::unique_ptr<TextFile> Program::OpenTitles() {
  const std::string name = dos_.ParamStr(1);
  std::unique_ptr<TextFile> titles = dos_.OpenText(name);
  if (!titles) {
    dos_.Write("Error - File \"");
    dos_.Write(name);
    WriteLine(dos_, "\" not found.");
    WriteSeparator(dos_);
  }
  return titles;
}

void Program::ChooseEncoding(TextFile& titles) {
  const TitlesEncoding encoding = EncodingOf(titles);
  observer_.OnEncoding(encoding);
  std::string error;
  translit_ = Utf8Translit::Create(error);
  if (!translit_) throw RunTimeError{Fault::kNoTransliterator, error};
  // Han is read as Japanese in a Japanese file: one in a Japanese code page, with kana, or
  // read under a Japanese locale.
  const CodePageId page = encoding.code_page;
  const std::string locale = LocaleInForce([this](const char* name) { return dos_.GetEnv(name); });
  translit_->SetJapaneseFile(page == ShiftJis || page == EucJp || locale.starts_with("ja") ||
                             (page == Utf8 && HasKana(titles.Head(kTitlesEncodingLookahead))));
  // A file in any other code page is made UTF-8 before its lines are found: the bytes of a
  // UTF-16 character may be a line end's.
  utf8_ = !ReadThroughByteTable(encoding.code_page);
  if (utf8_ && encoding.code_page != Utf8) {
    std::unique_ptr<TextDecoder> decoder = TextDecoder::Create(encoding.code_page, error);
    if (!decoder) throw RunTimeError{Fault::kNoTransliterator, error};
    titles.ReadThrough([&decoder](std::unique_ptr<ByteSource> bytes) {
      return Utf8Of(std::move(bytes), std::move(decoder));
    });
  }
  if (utf8_) titles.CountUtf8Characters();
  if (!utf8_ && !BuildPlainText(plain_, encoding.code_page, *translit_, error)) {
    throw RunTimeError{Fault::kNoTransliterator, error};
  }
}

TitlesEncoding Program::EncodingOf(TextFile& titles) {
  const std::string_view head = titles.Head(kTitlesEncodingLookahead);
  const std::string locale = LocaleInForce([this](const char* name) { return dos_.GetEnv(name); });
  const TitlesEncoding encoding = TitlesEncodingOf(head, head.size() == kTitlesEncodingLookahead,
                                                   settings_, settings_source_, locale);
  titles.SkipMark(ByteOrderMarkOf(encoding));
  return encoding;
}

void Program::Take(const ReadTitle& read) {
  if (!read.beyond_last) {
    SendTitle(read);
    return;
  }
  dos_.Write("Error - no track after 255, title skipped: ");
  WriteLine(dos_, read.title.Title);
}

std::vector<Program::ReadTitle> Program::ChosenTitles(TextFile& titles, const TrackList& chosen) {
  std::vector<ReadTitle> titles_chosen;
  std::set<int> tracks;
  while (const std::optional<ReadTitle> read = NextTitle(titles)) {
    if (read->beyond_last) {
      if (chosen.RunsToTheEnd()) titles_chosen.push_back(*read);
      continue;
    }
    tracks.insert(read->title.Track);
    if (chosen.Contains(read->title.Track)) titles_chosen.push_back(*read);
  }
  const std::vector<std::string> unmatched = chosen.Unmatched(tracks);
  if (!unmatched.empty()) {
    std::string items;
    for (const std::string& item : unmatched) items += (items.empty() ? "" : ", ") + item;
    throw UsageError{"--tracks: " + dos_.ParamStr(1) + " has no title for " + items};
  }
  return titles_chosen;
}

std::optional<Program::ReadTitle> Program::NextTitle(TextFile& titles) {
  while (!titles.Eof()) {
    std::optional<ReadTitle> read = ReadTitleLine(titles);
    if (!read) continue;
    if (!Number(read->title)) {
      read->beyond_last = true;
      return read;
    }
    prev_track_ = read->title.Track;
    return read;
  }
  return std::nullopt;
}

std::optional<Program::ReadTitle> Program::ReadTitleLine(TextFile& titles) {
  const std::string line = LineAsRead(titles.ReadLine());
  ReadTitle read;
  read.line_cut = titles.LastLineCut();
  read.line = ++lines_read_;
  observer_.OnLine(lines_read_, line);
  // The prefix, ';' and the spaces are the line's own: a transliteration could make a number or
  // a comment of what is neither.
  if (!ParseTitleLine(line, read.title, utf8_)) return std::nullopt;
  std::string& text = read.title.Title;
  if (utf8_) {
    text = translit_->ToAscii(text, &read.plain_cut);
  } else {
    ToPlainText(plain_, text, &read.plain_cut);
  }
  read.number = ++titles_read_;
  return read;
}

bool Program::Number(TitleLine& title) {
  if (title.Track != 0) return true;
  if (prev_track_ >= kLastTrack) return false;
  title.Track = static_cast<uint8_t>(prev_track_ + 1);
  return true;
}

void Program::SendTitle(const ReadTitle& read) {
  const TitleLine& title = read.title;
  const RunTitle run_title{title.Track, title.Title,   read.line,
                           read.number, read.line_cut, read.plain_cut};
  observer_.OnTitleStart(run_title);
  output_->Begin(&run_title);
  WritePrefix(title.Track);
  while (!OpenEntry(title.Track)) {
  }
  TypeTitle(title.Title);
  output_->Play(KeyRole::kCloseEntry);
  do {
    output_->SendCode(NameModeCode);
    dos_.Delay(sending_.close_wait);
  } while (output_->remedy() == Remedy::kAgain);
  dos_.WriteLn();
  output_->Begin(nullptr);
  observer_.OnTitleEnd(run_title);
}

bool Program::UsesKeyboardCodes() const {
  return deck_.TypesByKeyboard(settings_.UseKeybRemoteCodes);
}

bool Program::OpenEntry(uint8_t track) {
  output_->Play(KeyRole::kStop);
  StopDeck();
  if (track > 0) {
    output_->Play(KeyRole::kSelection);
    SelectTrack(*output_, track);
    if (!output_->held()) dos_.Delay(sending_.track_wait);
    output_->SendCode(AfterTrackCode);
  }
  output_->Play(KeyRole::kOpenEntry);
  output_->SendCode(NameModeCode);
  if (output_->held()) return false;
  dos_.Delay(sending_.open_wait);
  return true;
}

void Program::TypeTitle(std::string_view text) {
  if (UsesKeyboardCodes()) {
    EnterTitleByKeybCodes(dos_, *output_, text, output_.get(), *typed_);
  } else {
    EnterTitleByCharModes(dos_, *output_, sending_.mode_wait, text, output_.get(), *typed_);
  }
}

void Program::WritePrefix(uint8_t track) {
  if (track == 0) {
    dos_.Write(" MD) ");
    return;
  }
  dos_.WriteNumber(track, 3);
  dos_.Write(") ");
}

void Program::StopDeck() {
  do {
    output_->SendCode(StopCode);
    dos_.Delay(sending_.stop_wait);
  } while (output_->remedy() == Remedy::kAgain);
}

}  // namespace corvane
